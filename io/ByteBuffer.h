#pragma once

// A block of bytes for a whole file in memory: not zero-filled, and grown with realloc,
// which moves a large block by remapping its pages rather than copying them.

#include <cstddef>
#include <cstdlib>
#include <utility>

class ByteBuffer
{
public:
    ByteBuffer() = default;
    ~ByteBuffer() { std::free(m_data); }
    ByteBuffer(ByteBuffer&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr))
        , m_size(std::exchange(other.m_size, 0))
        , m_capacity(std::exchange(other.m_capacity, 0))
    { }
    ByteBuffer& operator=(ByteBuffer&& other) noexcept
    {
        if (this != &other) {
            std::free(m_data);
            m_data = std::exchange(other.m_data, nullptr);
            m_size = std::exchange(other.m_size, 0);
            m_capacity = std::exchange(other.m_capacity, 0);
        }
        return *this;
    }
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // Makes room for at least capacity bytes, keeping the bytes held. False when memory
    // runs out; the buffer is then unchanged.
    bool reserve(size_t capacity) noexcept
    {
        if (capacity <= m_capacity)
            return true;
        void* grown = std::realloc(m_data, capacity);
        if (!grown)
            return false;
        m_data = static_cast<char*>(grown);
        m_capacity = capacity;
        return true;
    }

    // Gives back the room beyond size() (when it holds any byte): a large block shrinks in
    // place, without a copy.
    void shrinkToFit() noexcept
    {
        if (m_size == 0 || m_size == m_capacity)
            return;
        if (void* shrunk = std::realloc(m_data, m_size)) {
            m_data = static_cast<char*>(shrunk);
            m_capacity = m_size;
        }
    }

    // The bytes [0, size) hold data; size <= capacity().
    void setSize(size_t size) noexcept { m_size = size; }
    void clear() noexcept { *this = ByteBuffer(); }

    char* data() noexcept { return m_data; }
    const char* begin() const noexcept { return m_data; }
    const char* end() const noexcept { return m_data + m_size; }
    size_t size() const noexcept { return m_size; }
    size_t capacity() const noexcept { return m_capacity; }

private:
    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
