#pragma once

// The comms link's messages to the user, exactly as shown. "%1" inserts are numbers.
namespace CommsTexts {
inline constexpr const char* kStopWhileActive = "Stop called while comms active!";
inline constexpr const char* kDeleteUserFailed = "Failed to delete user from CommsServer ";
inline constexpr const char* kUserNotRegistered = "Error: User not registered and attempting to poll";
// Shown by whoever starts a recording when ApplyNamedSettings fails.
inline constexpr const char* kApplySettingsFailed = "Unable to apply communication settings. There may be "
                                                    "another application online with different settings.";
} // namespace CommsTexts
