// Texts of the library's common return codes (Japanese only, UTF-8).
#include <cstring>

#include "zelcommon/language.h"

namespace {

// Codes without a text of their own, such as 0 or 99, get the default, so the result is never
// null.
const char* error_text(int code)
{
    switch (code) {
        case ZEL_OK:
            return "正常終了";
        case ZEL_READ_FAILED:
            return "ファイルの読み込みに失敗";
        case ZEL_WRITE_FAILED:
            return "ファイルへの書き込みに失敗";
        case ZEL_CANNOT_OPEN:
            return "ファイルを開けない";
        case ZEL_CANNOT_CREATE:
            return "ファイルを作れない";
        case ZEL_WRONG_FILE:
            return "ファイルのバージョンが異常（ファイル種類が違う）";
        case ZEL_UNKNOWN_TAG:
            return "ファイルの内容が不正（タグ不正）";
        case ZEL_MALFORMED:
            return "ファイルの内容が不正（レコード不正）";
        case ZEL_NAME_TOO_LONG:
            return "ファイル名が長すぎる";
        case ZEL_NO_MEMORY:
            return "メモリー･アロケーションに失敗(メモリー不足)";
        case ZEL_TOO_MANY_POINTS:
            return "ポイント数が多すぎます";
        default:
            return "エラー･コード不明";
    }
}

}  // namespace

// No size is passed: buf must hold the longest text and its NUL. Lengths count UTF-8 bytes, so the
// four characters for ZEL_OK need 12 bytes plus one. The result is buf itself, for use within an
// expression.
char* zel_error_msg(int code, char* buf)
{
    if (code == 45 || code == 46) return buf;  // reserved: the caller's text stays
    const char* text = error_text(code);
    std::memcpy(buf, text, std::strlen(text) + 1);
    return buf;
}
