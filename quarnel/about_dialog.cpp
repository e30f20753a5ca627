/*
 * Lays out and paints a fixed-size About box by hand: the constructor converts dialog units to
 * pixels and stores four rectangles, which painting and mouse handling read afterwards. Lines()
 * pairs each text with its rectangle and colour, FittedFont() picks a size for it, and
 * paintEvent() draws the banner first and the texts after it. The web address is painted text, so
 * a click on it is recognised by testing the position against the same rectangle.
 */
#include "about_dialog.h"

#include <algorithm>

#include <QDesktopServices>
#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

#include "menu_resources.h"

namespace {

// Dialog units of an 8-point dialog font in pixels: 1.5 across, 1.625 down.
int Dx(int units) { return units * 3 / 2; }
int Dy(int units) { return units * 13 / 8; }

int TextWidth(const QFont& font, const QString& text)
{
    const QFontMetrics m(font);
    // The advance and the ink box can differ, for glyphs that reach past their advance, so the
    // larger one decides whether the text fits.
    return std::max(m.horizontalAdvance(text), m.boundingRect(text).width());
}

// The banner: a small shaded triangulated surface.
void DrawBanner(QPainter& p, const QRect& r)
{
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0.0, QColor(22, 72, 72));
    sky.setColorAt(1.0, QColor(89, 157, 86));
    p.fillRect(r, sky);
    p.setPen(QPen(QColor(244, 223, 158), 1));
    const int cols = 12;
    // Whole pixels per column: the 366-pixel banner gives 366 / 12 = 30, so the zigzag covers 360
    // pixels and the last 6 show the gradient alone.
    const int step = r.width() / cols;
    for (int i = 0; i < cols; ++i) {
        const int x0 = r.left() + i * step, x1 = x0 + step;
        // y1 is the next column's y0, which joins the segments: column 0 runs from bottom - 6 to
        // bottom - 14, since 7 % 5 = 2, and column 1 starts at bottom - 14.
        const int y0 = r.bottom() - 6 - ((i * 7) % 5) * 4, y1 = r.bottom() - 6 - (((i + 1) * 7) % 5) * 4;
        const int top = r.top() + 8 + ((i * 5) % 3) * 6;
        p.drawLine(x0, y0, x1, y1);
        p.drawLine(x0, y0, (x0 + x1) / 2, top);
        p.drawLine((x0 + x1) / 2, top, x1, y1);
    }
}

}  // namespace

QString CDG_AboutDialog::WebUrl() { return QString("http://") + kWebAddress; }

QFont CDG_AboutDialog::FittedFont(const QString& text, const QRect& rect)
{
    QFont font("Verdana");
    font.setBold(true);
    // The character height follows the control; the width must fit too (the fallback for a
    // missing Verdana is wider).
    int size = std::max(rect.height(), 1);
    font.setPixelSize(size);
    while (size > 1 && TextWidth(font, text) > rect.width()) font.setPixelSize(--size);
    return font;
}

std::vector<CDG_AboutDialog::Line> CDG_AboutDialog::Lines() const
{
    return {{kProgramName, name_rect_, Qt::black},
            {kNoticeLine, notice_rect_, Qt::black},
            {QString("WebSite: ") + kWebAddress, web_rect_, QColor(0, 0, 255)}};
}

CDG_AboutDialog::CDG_AboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("aboutDialog142");
    setWindowTitle("About Quarnel");
    setFixedSize(Dx(244), Dy(95));
    banner_rect_ = QRect(0, 0, width(), Dy(36));
    name_rect_ = QRect(Dx(10), Dy(40), Dx(224), Dy(12));
    notice_rect_ = QRect(Dx(10), Dy(55), Dx(224), Dy(8));
    web_rect_ = QRect(Dx(10), Dy(65), Dx(160), Dy(8));
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("button1");
    ok->setGeometry(Dx(187), Dy(76), Dx(50), Dy(14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CDG_AboutDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    DrawBanner(p, banner_rect_);
    for (const Line& line : Lines()) {
        p.setFont(FittedFont(line.text, line.rect));
        p.setPen(line.colour);
        p.drawText(line.rect, Qt::AlignHCenter | Qt::AlignVCenter, line.text);
    }
}

void CDG_AboutDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && web_rect_.contains(event->position().toPoint())) {
        QDesktopServices::openUrl(QUrl(WebUrl()));
        // Returning here keeps the click from the base class; other presses go on to QDialog.
        return;
    }
    QDialog::mousePressEvent(event);
}
