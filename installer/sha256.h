#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hub_installer {

// SHA-256, fed in pieces; the archive is hashed as it is read, never held in memory.
class Sha256
{
public:
    Sha256();

    void add(const void *data, std::size_t size);
    // The digest as 64 lower-case hex digits. The object is spent afterwards.
    std::string hex();

private:
    void block(const std::uint8_t *data);

    std::array<std::uint32_t, 8> m_state;
    std::array<std::uint8_t, 64> m_buffer{};
    std::size_t m_buffered = 0;
    std::uint64_t m_length = 0;
};

// The digest of a whole text, for short inputs.
std::string sha256Hex(std::string_view bytes);

} // namespace hub_installer
