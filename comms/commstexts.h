#pragma once

// The comms link's messages to the user, exactly as shown. "%1" inserts are numbers.
namespace CommsTexts {
inline constexpr const char* kQrNetHardware =
    "Unable to initialise QRNet hardware. Please check comms parameters";
inline constexpr const char* kBaudMismatch = "Unable to go online. Baud-rate mismatch, check comms settings.";
inline constexpr const char* kProtocolNotAvailable =
    "Unable to go online. The selected comms protocol is not available on this system.";
inline constexpr const char* kGoOnlineFailed =
    "Unable to go online. Please check comms parameters.\n\nError %1.";
inline constexpr const char* kStopWhileActive = "Stop called while comms active!";
inline constexpr const char* kDeleteUserFailed = "Failed to delete user from CommsServer ";
inline constexpr const char* kUserNotRegistered = "Error: User not registered and attempting to poll";
// Shown by whoever starts a recording when ApplyNamedSettings fails.
inline constexpr const char* kApplySettingsFailed = "Unable to apply communication settings. There may be "
                                                    "another application online with different settings.";
} // namespace CommsTexts

#include <QString>

#include <cstdint>

// What went wrong with one drive object, as the scope shows it beside a channel and the
// tool prints it: a communications failure, a parameter that does not exist (named in
// its error form, "#05.01"), the drive's refusals (value out of range, device failure,
// busy, other), a serial device that will not open (missing, not permitted, in use), a wait for the reply
// cancelled or run out, any other code by its number.
QString ObjectErrorText(std::int32_t code, std::int32_t menu, std::int32_t parameter);

// Why registering with the comms server failed (a user id below 1); empty for a user id.
QString GoOnlineErrorText(std::int32_t userId);
