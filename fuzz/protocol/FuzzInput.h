#pragma once

#include <cstddef>
#include <cstdint>

// Reads a fuzz input front to back; past the end every read yields 0.
class FuzzInput
{
public:
    FuzzInput(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_at >= m_size; }
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Up to `wanted` bytes; `got` says how many there were.
    const std::uint8_t *take(std::size_t wanted, std::size_t &got)
    {
        got = wanted < m_size - m_at ? wanted : m_size - m_at;
        const std::uint8_t *p = m_data + m_at;
        m_at += got;
        return p;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};
