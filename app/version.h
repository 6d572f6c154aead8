#pragma once

// The program's version text: it ends the window caption and is sent as "User-Version".
inline constexpr char16_t VeilgateVersion[] = u"0.92";
