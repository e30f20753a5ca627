/*
 * Lets device-context code draw on a Qt widget through an off-screen bitmap. A CClientDC selects
 * that surface, made to fit the client area; its destructor releases it and asks the widget to
 * update, and the event filter then paints the surface on the widget.
 */
#include "zelwincommon/window.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

// Shows the surface behind whatever the widget paints itself.
class CWnd::Painter : public QObject {
public:
    Painter(CWnd* owner, QWidget* widget) : m_owner(owner), m_widget(widget) { widget->installEventFilter(this); }
    ~Painter() override
    {
        if (m_widget) m_widget->removeEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint && m_owner->m_surface.GetSafeHandle()) {
            QPainter p(m_widget);
            p.drawImage(0, 0, ZelBitmapView(&m_owner->m_surface));
        }
        // False passes the event on, so the widget's own painting still follows, on top of the
        // surface.
        return false;
    }

private:
    CWnd* m_owner;
    // Becomes null when Qt deletes the widget first, and the destructor then has no filter to
    // remove.
    QPointer<QWidget> m_widget;
};

CWnd::CWnd(QWidget* widget) : m_widget(widget)
{
    if (widget) m_painter = std::make_unique<Painter>(this, widget);
}

CWnd::~CWnd()
{
    // The DC goes first because its destructor still uses this window's widget and surface.
    m_dc.reset();
    m_painter.reset();
}

void CWnd::GetClientRect(RECT* rect) const
{
    if (!rect) return;
    *rect = m_widget ? RECT{0, 0, m_widget->width(), m_widget->height()} : RECT{0, 0, 0, 0};
}

CBitmap* CWnd::ClientSurface()
{
    CRect r;
    GetClientRect(&r);
    if (r.IsRectEmpty()) return nullptr;
    if (m_surface.Width() != r.Width() || m_surface.Height() != r.Height() ||
        m_surface.BitsPerPixel() != ZelGetScreenBitsPerPixel()) {
        // A surface in use by a DC is not recreated under it; the caller gets null.
        if (m_surface.SelectedInto()) return nullptr;
        m_surface.CreateBitmap(r.Width(), r.Height(), 1, static_cast<unsigned>(ZelGetScreenBitsPerPixel()), nullptr);
    }
    return &m_surface;
}

CDC* CWnd::GetDC()
{
    m_dc = std::make_unique<CClientDC>(this);
    return m_dc.get();
}

int CWnd::ReleaseDC(CDC* dc)
{
    if (!dc || dc != m_dc.get()) return 0;
    m_dc.reset();
    return 1;
}

CClientDC::CClientDC(CWnd* window) : m_window(window)
{
    CreateCompatibleDC(nullptr);
    if (window)
        if (CBitmap* surface = window->ClientSurface()) SelectObject(surface);
}

CClientDC::~CClientDC()
{
    SelectObject(static_cast<CBitmap*>(nullptr));
    if (m_window && m_window->m_widget) m_window->m_widget->update();
}
