/*
 * Converts an instrument's state between a QVariantMap and property list bytes by way of libplist
 * node trees. encode builds a tree with toPlist and serialises it; decode parses bytes and walks
 * the tree with fromPlist; readFile feeds a file's bytes to decode. Both walks are recursive and
 * all or nothing: one value that can't be converted leaves the caller with no result. Nodes are C
 * allocations, so the root and containers under construction are held in a Plist until they are
 * handed on.
 */
#include "documents/ProjectInstrumentState.h"

#include <QFile>
#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>

namespace ProjectInstrumentState {

namespace {

// Freeing a node frees its children too, so one owner at the root is enough.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<void, PlistDeleter>;

// Deeper structures are refused on both sides, so that neither the encoder
// nor the decoder can exhaust the stack.
constexpr int maximumDepth = 64;

plist_t toPlist(const QVariant &value, int depth)
{
    // The root counts as depth 0, so a value at depth 64 passes and one at depth 65 is refused.
    if (depth > maximumDepth)
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
        // libplist keeps integers as 64-bit patterns; a negative value is
        // written as the signed integer it stands for.
        return plist_new_uint(quint64(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // fromPlist reads integers back as qint64, so 2^63 would return as a negative number; it
        // is refused instead.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return nullptr;
        return plist_new_uint(value.toULongLong());
    case QMetaType::Double:
        return plist_new_real(value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), quint64(bytes.size()));
    }
    case QMetaType::QVariantList: {
        // Held in a Plist so that the early return below frees the array with the elements already
        // added.
        Plist array(plist_new_array());
        for (const QVariant &element : value.toList()) {
            plist_t node = toPlist(element, depth + 1);
            if (!node)
                return nullptr;
            // The array takes ownership of the node, which must not be freed separately from here
            // on.
            plist_array_append_item(array.get(), node);
        }
        return array.release();
    }
    case QMetaType::QVariantMap: {
        Plist dict(plist_new_dict());
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            plist_t node = toPlist(it.value(), depth + 1);
            if (!node)
                return nullptr;
            plist_dict_set_item(dict.get(), it.key().toUtf8().constData(), node);
        }
        return dict.release();
    }
    default:
        return nullptr;
    }
}

std::optional<QVariant> fromPlist(plist_t node, int depth)
{
    if (depth > maximumDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        char *text = nullptr;
        plist_get_string_val(node, &text);
        const QString result = QString::fromUtf8(text);
        std::free(text);
        return result;
    }
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return flag != 0;
    }
    case PLIST_UINT: {
        uint64_t bits = 0;
        plist_get_uint_val(node, &bits);
        // The 64-bit pattern is read as signed: all bits set gives -1. An int or unsigned value
        // written by toPlist therefore comes back as a qint64.
        return qint64(bits);
    }
    case PLIST_REAL: {
        double real = 0;
        plist_get_real_val(node, &real);
        return real;
    }
    case PLIST_DATA: {
        char *data = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &data, &length);
        const QByteArray result(data, qsizetype(length));
        std::free(data);
        return result;
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t size = plist_array_get_size(node);
        for (uint32_t i = 0; i < size; ++i) {
            std::optional<QVariant> element = fromPlist(plist_array_get_item(node, i), depth + 1);
            if (!element)
                return std::nullopt;
            list.append(std::move(*element));
        }
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        for (;;) {
            char *key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iterator, &key, &item);
            // A null item marks the end of the dictionary.
            if (!item) {
                std::free(key);
                break;
            }
            std::optional<QVariant> element = fromPlist(item, depth + 1);
            const QString name = QString::fromUtf8(key);
            std::free(key);
            if (!element) {
                // The iterator is a separate allocation that the tree doesn't own, so this exit
                // must free it as well.
                std::free(iterator);
                return std::nullopt;
            }
            map.insert(name, std::move(*element));
        }
        std::free(iterator);
        return map;
    }
    // A date node, for instance, ends here and fails the whole decode.
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<QByteArray> encode(const QVariantMap &state)
{
    if (state.isEmpty())
        return std::nullopt;
    Plist root(toPlist(state, 0));
    if (!root)
        return std::nullopt;
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    if (!bytes)
        return std::nullopt;
    QByteArray result(bytes, qsizetype(length));
    // The buffer was allocated by libplist and goes back through its own function, after
    // QByteArray has copied it.
    plist_to_bin_free(bytes);
    return result;
}

std::optional<QVariantMap> decode(const QByteArray &bytes)
{
    // The upper bound keeps the cast to uint32_t below lossless.
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    plist_t parsed = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &parsed);
    Plist root(parsed);
    // A failed parse leaves parsed null, which the test on root catches.
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT)
        return std::nullopt;
    std::optional<QVariant> value = fromPlist(root.get(), 0);
    if (!value)
        return std::nullopt;
    return value->toMap();
}

std::optional<QVariantMap> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // An empty file yields no bytes, which decode answers with none.
    return decode(file.readAll());
}

} // namespace ProjectInstrumentState
