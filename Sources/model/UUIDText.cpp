/*
 * Builds upper-case UUID text from sixteen random bytes: two 64-bit draws fill them, six bits are
 * then fixed, and the hex digits are written out. Each thread draws from a generator of its own,
 * so calls need no lock.
 */
#include "model/UUIDText.h"

#include <QRandomGenerator>
#include <array>
#include <random>

namespace {

std::mt19937_64 &threadGenerator()
{
    thread_local std::mt19937_64 generator = [] {
        std::array<quint32, 8> seed{};
        QRandomGenerator::system()->fillRange(seed.data(), seed.size());
        std::seed_seq sequence(seed.begin(), seed.end());
        return std::mt19937_64(sequence);
    }();
    return generator;
}

} // namespace

QString newRecordUUIDString()
{
    std::mt19937_64 &generator = threadGenerator();
    std::array<quint8, 16> bytes{};
    for (int half = 0; half < 2; ++half) {
        const quint64 bits = generator();
        for (int i = 0; i < 8; ++i)
            bytes[size_t(half * 8 + i)] = quint8(bits >> (8 * i));
    }
    // The high half becomes 4 and the low half stays random: 0xB7 turns into 0x47.
    bytes[6] = quint8((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = quint8((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant

    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    QString text(36, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before these bytes group the digits 8-4-4-4-12, filling all 36 characters of the
        // uninitialized text.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *out++ = u'-';
        *out++ = digits[bytes[i] >> 4];
        *out++ = digits[bytes[i] & 0x0F];
    }
    return text;
}
