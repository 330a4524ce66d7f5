/*
 * Keeps a bounded tail of a byte stream by dropping the oldest bytes, decoding it only on request.
 */
#include "services/EngineErrorTail.h"

void EngineErrorTail::append(const QByteArray &bytes)
{
    if (bytes.size() >= capacity) {
        data_ = bytes.last(capacity);
        return;
    }
    data_.append(bytes);
    if (data_.size() > capacity)
        data_.remove(0, data_.size() - capacity);
}

QString EngineErrorTail::message() const
{
    return QString::fromUtf8(data_);
}
