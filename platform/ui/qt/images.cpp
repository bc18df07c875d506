/*
 * Builds icons by running a paint routine over a transparent pixmap, with the painter scaled so
 * that the routine works on a 16 by 16 grid whatever the real size. Keys without a routine of
 * their own get a flat grey square, and the window icon ignores the name it is handed.
 */
#include "platform/ui/qt/images.h"

#include <QPainter>
#include <functional>
#include <QPixmap>

namespace kq::ui::qt {
namespace {

// Drawn rather than loaded, so the library needs no image files beside it.
QPixmap Draw(int width, int height, const std::function<void(QPainter&, double)>& paint) {
  QPixmap pixmap(width, height);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // At 32 by 32 one grid unit is 2 pixels, so the 1-unit pens come out 2 pixels wide. Width and
  // height scale separately, so an oblong size stretches the picture.
  p.scale(width / 16.0, height / 16.0);
  paint(p, 1.0);
  return pixmap;
}

void Organisation(QPainter& p, double) {
  // Three boxes joined under a head: the whole organisation.
  p.setPen(QPen(QColor(0x30, 0x50, 0x90), 1));
  p.drawLine(QPointF(8, 5), QPointF(8, 8));
  p.drawLine(QPointF(3, 8), QPointF(13, 8));
  p.drawLine(QPointF(3, 8), QPointF(3, 10));
  p.drawLine(QPointF(13, 8), QPointF(13, 10));
  p.drawLine(QPointF(8, 8), QPointF(8, 10));
  p.setBrush(QColor(0x4a, 0x7a, 0xd0));
  p.drawRect(QRectF(5.5, 1, 5, 4));
  p.setBrush(QColor(0x8a, 0xb4, 0xf0));
  p.drawRect(QRectF(1, 10, 4, 4));
  p.drawRect(QRectF(6, 10, 4, 4));
  p.drawRect(QRectF(11, 10, 4, 4));
}

void Folder(QPainter& p, double) {
  p.setPen(QPen(QColor(0x9a, 0x70, 0x10), 1));
  p.setBrush(QColor(0xf0, 0xc8, 0x50));
  // The tab goes first, because the body painted next covers its lower edge.
  p.drawRect(QRectF(1.5, 3.5, 6, 3));
  p.setBrush(QColor(0xf8, 0xd8, 0x70));
  p.drawRect(QRectF(1.5, 5.5, 13, 8.5));
}

void Sheet(QPainter& p, double) {
  p.setPen(QPen(QColor(0x20, 0x60, 0x30), 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(2.5, 1.5, 11, 13));
  for (double y : {5.0, 8.0, 11.0}) p.drawLine(QPointF(2.5, y), QPointF(13.5, y));
  p.drawLine(QPointF(7, 1.5), QPointF(7, 14.5));
}

}  // namespace

QIcon ImageOfKey(const std::string& key, int width, int height) {
  if (key == "root") return QIcon(Draw(width, height, Organisation));
  if (key == "node") return QIcon(Draw(width, height, Folder));
  QPixmap plain(width, height);
  plain.fill(QColor(0xc0, 0xc0, 0xc0));
  return QIcon(plain);
}

QIcon WindowIcon(const std::string&) {
  QIcon icon;
  // Painted afresh per size, so neither pixmap is a scaled copy of the other.
  for (int size : {16, 32}) icon.addPixmap(Draw(size, size, Sheet));
  return icon;
}

}  // namespace kq::ui::qt
