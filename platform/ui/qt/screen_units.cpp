/*
 * Converts between the units of the controls and those of Qt: lengths, text encodings and
 * character positions.
 */
#include "platform/ui/qt/screen_units.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <cmath>

namespace kq::ui::qt {

int TwipsToPixels(int twips) {
  double dpi = 96;
  if (QScreen* screen = QGuiApplication::primaryScreen()) dpi = screen->logicalDotsPerInch();
  // At 96 dpi, 100 twips come to 6.67 and give 7 pixels.
  return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

QFont FontWithCjkFallback(const std::string& family, double points) {
  QFont font;
  font.setFamilies({ToQt(family), QStringLiteral("WenQuanYi Micro Hei"),
                    QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei"),
                    QStringLiteral("AR PL UMing CN")});
  font.setPointSizeF(points);
  return font;
}

QString ToQt(const std::string& text) {
  // The explicit size keeps text after an embedded zero byte.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQt(const QString& text) { return text.toUtf8().toStdString(); }

int Utf16Position(const QString& text, int code_points) {
  int units = 0;
  // A surrogate pair counts as one step of two units: in a letter followed by a pair, code point 2
  // lies at unit 3. Counts past the end stop at the text's size.
  for (int seen = 0; seen < code_points && units < text.size(); ++seen)
    units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
  return units;
}

int CodePointPosition(const QString& text, int utf16) {
  int points = 0;
  // Low surrogates are skipped, so a position inside a pair already counts that pair.
  for (int i = 0; i < utf16 && i < text.size(); ++i)
    if (!text.at(i).isLowSurrogate()) ++points;
  return points;
}

}  // namespace kq::ui::qt
