/*
 * Picks an application font that can show the Japanese interface texts. When iJapaneseWindows()
 * returns 1, the texts are joined into one string and the current font is tested against it; if a
 * glyph is missing, the installed Japanese families are tried in turn.
 */
#include "ui_font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QRawFont>

#include "library_deps.h"
#include "menu_resources.h"

QString JapaneseUiTexts()
{
    QString all;
    for (const MenuItemResource& item : kMenu128)
        if (item.japanese) all += QString::fromUtf8(item.japanese);
    for (const MenuItemResource& item : kViewMenu)
        if (item.japanese) all += QString::fromUtf8(item.japanese);
    all += QString::fromUtf8("三角形ファイルの書き込みに失敗....");
    return all;
}

bool FontHasGlyphs(const QFont& font, const QString& text)
{
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid()) return false;
    // Works on whole code points, so a character stored as a surrogate pair is looked up once, not
    // as two halves.
    for (const uint c : text.toUcs4())
        if (!QChar::isSpace(c) && !raw.supportsCharacter(c)) return false;
    return true;
}

QFont FontWithGlyphs(const QFont& base, const QString& text)
{
    if (FontHasGlyphs(base, text)) return base;
    QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
    const QString preferred = "Noto Sans CJK JP";
    // Moves the name to the front without duplicating it, and only if it is installed.
    if (families.removeAll(preferred) > 0) families.prepend(preferred);
    for (const QString& family : families) {
        QFont candidate = base;
        candidate.setFamilies({family});
        if (FontHasGlyphs(candidate, text)) return candidate;
    }
    return base;
}

void UseFontWithJapaneseGlyphs()
{
    if (iJapaneseWindows() != 1) return;
    QApplication::setFont(FontWithGlyphs(QApplication::font(), JapaneseUiTexts()));
}
