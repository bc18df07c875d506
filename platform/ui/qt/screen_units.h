#pragma once
#include <QFont>
#include <QString>
#include <string>

namespace kq::ui::qt {

// Twips (1/1440 inch) to pixels at the screen's logical resolution, rounded.
int TwipsToPixels(int twips);

// The layout's font with fallbacks that hold Chinese glyphs, so that a Latin face such as
// Arial still shows the captions.
QFont FontWithCjkFallback(const std::string& family, double points);

// UTF-8 text and Qt's UTF-16, and positions counted in code points (as the controls count)
// against UTF-16 positions (as Qt counts).
QString ToQt(const std::string& text);
std::string FromQt(const QString& text);
int Utf16Position(const QString& text, int code_points);
int CodePointPosition(const QString& text, int utf16);

}  // namespace kq::ui::qt
