#include "notice_label/notice_image.h"

#include "notice_label/htlabel.h"

#include <QPainter>

namespace notice {

QImage RenderNoticeImage(const QString& notice) {
    THTLabel label;
    label.resize(NoticeBoxWidth, NoticeBoxHeight);
    label.setText(notice);
    QImage image(NoticeBoxWidth, NoticeBoxHeight, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    image.fill(Qt::white);
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace notice
