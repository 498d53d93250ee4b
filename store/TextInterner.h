#pragma once

#include <QString>
#include <cstdint>
#include <cstring>
#include <memory>

// Repeated short texts of a column (units, codes, availability, empty notes) share
// one QString instead of each being converted and allocated anew. A column whose
// values seldom repeat stops trying after a sample of rows.
class TextInterner {
public:
    QString text(const char* p, int n)
    {
        // A read of a few rows (a card's one item) converts directly.
        if (n > kMaxBytes || m_abandoned || m_calls++ < kWarmUp)
            return QString::fromUtf8(p, n);
        if (!m_slots)
            m_slots.reset(new Slot[kSlots]);
        uint32_t h = 2166136261u;
        for (int i = 0; i < n; ++i)
            h = (h ^ uint8_t(p[i])) * 16777619u;
        Slot& slot = m_slots[h & (kSlots - 1)];
        ++m_lookups;
        if (slot.used && slot.size == n && std::memcmp(slot.bytes, p, size_t(n)) == 0) {
            ++m_hits;
            return slot.text;
        }
        QString t = QString::fromUtf8(p, n);
        slot.used = true;
        slot.size = n;
        std::memcpy(slot.bytes, p, size_t(n));
        slot.text = t;
        if (m_lookups == kSample && m_hits < kSample / 4) {
            m_slots.reset();
            m_abandoned = true;
        }
        return t;
    }

private:
    static constexpr int kMaxBytes = 64;
    static constexpr uint32_t kSlots = 256;
    static constexpr int kSample = 2048;
    struct Slot {
        QString text;
        int size = 0;
        bool used = false;
        char bytes[kMaxBytes];
    };
    static constexpr int kWarmUp = 16;
    std::unique_ptr<Slot[]> m_slots;
    bool m_abandoned = false;
    int m_calls = 0;
    int m_lookups = 0;
    int m_hits = 0;
};
