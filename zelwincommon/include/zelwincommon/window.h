#pragma once
// A window of our layer: a Qt widget with a client-area surface that device contexts from
// GetDC draw into; the widget shows the surface when it repaints.

#include <memory>

#include "zelwincommon/gdi.h"

class QWidget;

class ZELWINCOMMON_API CWnd {
public:
    explicit CWnd(QWidget* widget = nullptr);
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    QWidget* GetWidget() const { return m_widget; }
    void GetClientRect(RECT* rect) const;
    // A device over the client surface (resized to the client area); hand it back with ReleaseDC.
    CDC* GetDC();
    int ReleaseDC(CDC* dc);
    // The client surface as it was last drawn.
    const CBitmap& Surface() const { return m_surface; }

private:
    friend class CClientDC;
    class Painter;
    // Makes the surface the size of the client area (keeping it when the size is unchanged).
    CBitmap* ClientSurface();
    QWidget* m_widget;
    CBitmap m_surface;
    std::unique_ptr<CDC> m_dc;
    std::unique_ptr<Painter> m_painter;
};

// A device context over a window's client area for the life of the object.
class ZELWINCOMMON_API CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* window);
    ~CClientDC() override;

private:
    CWnd* m_window;
};
