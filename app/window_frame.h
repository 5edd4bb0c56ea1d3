// Recognises the window manager's changes to the frame it draws around one of
// the board's windows, among the native events the toolkit passes on.
#pragma once

#include <QByteArray>

// True when `message`, a native event of type `event_type`, says that the
// frame's extents changed; they can change after the window was first shown.
bool IsFrameChangeEvent(const QByteArray& event_type, const void* message);
