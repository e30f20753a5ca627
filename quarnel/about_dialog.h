#pragma once
// The About box: a banner across the top, the program name, the notice line and the web
// address, painted into the rectangles of their three controls.
#include <QColor>
#include <QDialog>
#include <QFont>
#include <QRect>
#include <QString>
#include <vector>

class CDG_AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit CDG_AboutDialog(QWidget* parent = nullptr);

    QRect NameRect() const { return name_rect_; }      // control 1147
    QRect NoticeRect() const { return notice_rect_; }  // control 1148
    QRect WebRect() const { return web_rect_; }        // control 1149
    static QString WebUrl();

    // The three lines as painted: text, control rectangle and colour.
    struct Line {
        QString text;
        QRect rect;
        QColor colour;
    };
    std::vector<Line> Lines() const;
    // Bold Verdana (or the system's fallback) as tall as the rectangle, made smaller until the
    // text fits its width.
    static QFont FittedFont(const QString& text, const QRect& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect banner_rect_;
    QRect name_rect_;
    QRect notice_rect_;
    QRect web_rect_;
};
