// The program's identity as its resources declare it, for the code that
// must name the same application (the application object's APP_SIG).
#pragma once

inline constexpr char kAppSignature[] = "application/x-vnd.Qel-Vistel";
