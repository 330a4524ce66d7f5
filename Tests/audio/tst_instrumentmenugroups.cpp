/*
 * Feeds catalogues to InstrumentMenuGroups::group and checks which groups come out, in which order
 * and with which instruments. The table-driven test flattens the result to lists of titles and
 * names, which QCOMPARE can compare with the expected ones. The last test passes the components
 * the host finds on this machine through the same grouping and checks rules that hold whatever
 * else is installed.
 */
#include "OfflineHost.h"

#include "audio/AUInstrumentHost.h"
#include "audio/InstrumentMenuGroups.h"

#include <QTest>
#include <algorithm>

// The instrument menu's grouping by manufacturer, from made-up catalogues and
// from the installed plug-ins.
class InstrumentMenuGroupsTest : public QObject {
    Q_OBJECT

    static InstrumentComponent make(const char *name, const char *maker)
    {
        // The URI is built from the name, so instruments within one catalogue need different names
        // to be different components.
        return InstrumentComponent::fromURI(QStringLiteral("urn:test:%1").arg(QLatin1String(name)),
                                            QString::fromUtf8(name), QString::fromUtf8(maker));
    }

    // Keeps the order of the groups, so comparing the result checks the sorting as well as the
    // titles.
    static QStringList titles(const QList<InstrumentMenuGroup> &groups)
    {
        QStringList list;
        for (const InstrumentMenuGroup &group : groups)
            list.append(group.title);
        return list;
    }

private slots:
    void groupsByManufacturer_data()
    {
        QTest::addColumn<QList<InstrumentComponent>>("catalogue");
        QTest::addColumn<QStringList>("expectedTitles");
        QTest::addColumn<QList<QStringList>>("expectedNames");

        QTest::newRow("case-insensitive order, no maker in Other")
            << QList{make("Bass", "b"), make("Lone", ""), make("Keys", "A")} << QStringList{"A", "b", "Other"}
            << QList<QStringList>{{"Keys"}, {"Bass"}, {"Lone"}};
        // The instrument without a maker stands between two from the maker Other, so a grouping
        // that added the makerless ones at the end would give One, Three, Two and fail.
        QTest::newRow("a maker named Other shares the group, in catalogue order")
            << QList{make("One", "Other"), make("Two", ""), make("Three", "Other")} << QStringList{"Other"}
            << QList<QStringList>{{"One", "Two", "Three"}};
        // ACME and acme are equal once case is folded, so only their order in the catalogue
        // decides which group comes first. Second still joins ACME, although acme was seen in
        // between.
        QTest::newRow("makers differing in case stay apart, first seen first")
            << QList{make("Upper", "ACME"), make("Lower", "acme"), make("Second", "ACME")}
            << QStringList{"ACME", "acme"} << QList<QStringList>{{"Upper", "Second"}, {"Lower"}};
        QTest::newRow("empty catalogue") << QList<InstrumentComponent>{} << QStringList{} << QList<QStringList>{};
    }

    void groupsByManufacturer()
    {
        QFETCH(QList<InstrumentComponent>, catalogue);
        QFETCH(QStringList, expectedTitles);
        QFETCH(QList<QStringList>, expectedNames);

        const QList<InstrumentMenuGroup> groups = InstrumentMenuGroups::group(catalogue);
        QCOMPARE(titles(groups), expectedTitles);
        QList<QStringList> names;
        for (const InstrumentMenuGroup &group : groups) {
            // Starts an empty list for the group before filling it, so a group without components
            // would show up as an empty entry and not vanish from the comparison.
            names.append(QStringList());
            for (const InstrumentComponent &component : group.components)
                names.last().append(component.name);
        }
        QCOMPARE(names, expectedNames);
    }

    // The installed mda instruments land in one named group, each once.
    void groupsTheInstalledInstruments()
    {
        OfflineHost::useTestBundles();
        const QList<InstrumentMenuGroup> groups = InstrumentMenuGroups::group(AUInstrumentHost::availableComponents());
        const QStringList mda{QStringLiteral("MDA DX10"), QStringLiteral("MDA ePiano"), QStringLiteral("MDA JX10"),
                              QStringLiteral("MDA Piano")};
        int found = 0;
        QString mdaGroup;
        for (const InstrumentMenuGroup &group : groups) {
            QVERIFY(!group.title.isEmpty());
            for (const InstrumentComponent &component : group.components) {
                if (!mda.contains(component.name))
                    continue;
                ++found;
                // The first match fixes the title, and each later match is held against it, so the
                // test need not know the maker's name.
                if (mdaGroup.isEmpty())
                    mdaGroup = group.title;
                QCOMPARE(group.title, mdaGroup);
            }
        }
        // A missing instrument lowers the count below four and one listed twice raises it.
        QCOMPARE(found, mda.size());
        const QStringList order = titles(groups);
        QStringList sorted = order;
        // The sort is stable, so titles that differ only in case keep the order they came in and a
        // correctly ordered list passes through unchanged.
        std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
            return QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded()) < 0;
        });
        QCOMPARE(order, sorted);
    }
};

QTEST_GUILESS_MAIN(InstrumentMenuGroupsTest)
#include "tst_instrumentmenugroups.moc"
