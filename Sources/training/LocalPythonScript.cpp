/*
 * Locates a checkout by the script it has to contain and builds the interpreter and script paths
 * from its root.
 */
#include "training/LocalPythonScript.h"

#include "services/CheckoutSearch.h"
#include "services/EngineRuntime.h"

#include <QDir>

std::optional<LocalPythonScript> localPythonScript(const QString &name, const QStringList &startDirectories)
{
    // Serves twice: as the entry the search looks for and, joined to the root, as the script's
    // path.
    const QString entry = QStringLiteral("scripts/") + name;
    const std::optional<QString> root = findCheckoutRoot(startDirectories, entry);
    if (!root)
        return std::nullopt;
    const QDir checkout(*root);
    return LocalPythonScript{checkout.filePath(checkoutInterpreter), checkout.filePath(entry), *root};
}

QStringList localScriptStartDirectories()
{
    return EngineRuntimeSearch::forThisApplication().checkoutStartDirectories;
}
