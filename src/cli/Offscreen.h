// The Qt application the runner needs to draw text and charts: on a screen of its own, never a
// display, and with Qt's notes about the screen it has not got kept from the runner's user.
#pragma once

#include <QCoreApplication>
#include <memory>

namespace growsim {

// An application made now, or none when one is there already.
std::unique_ptr<QCoreApplication> OffscreenApplication();

} // namespace growsim
