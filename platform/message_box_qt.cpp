// ShowMessageBox (platform/desktop.h) with Qt: a modal QMessageBox without owner.
#include <QMessageBox>

#include "platform/desktop.h"
#include "platform/encoding.h"

void ShowMessageBox(const Text& text, const Text& caption, MessageBoxIcon icon) {
  QMessageBox box(icon == MessageBoxIcon::kError ? QMessageBox::Critical : QMessageBox::NoIcon,
                  QString::fromStdU16String(GbkToUtf16(caption)), QString::fromStdU16String(GbkToUtf16(text)),
                  QMessageBox::Ok);
  box.exec();
}
