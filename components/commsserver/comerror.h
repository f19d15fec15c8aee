#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// A failure of an outside component's call, raised to the caller as the component
// technology of the original program raised its failing result codes.
class ComError : public std::runtime_error
{
public:
    ComError(std::int32_t hresult, const std::string& what) : std::runtime_error(what), m_hresult(hresult) {}
    std::int32_t hresult() const { return m_hresult; }

private:
    std::int32_t m_hresult;
};

inline constexpr std::int32_t kHresultFail = static_cast<std::int32_t>(0x80004005u);
inline constexpr std::int32_t kHresultClassNotRegistered = static_cast<std::int32_t>(0x80040154u);
