// The reports of the model loading codes (Japanese, as the job tools show them).
#include <cstdio>
#include <string>

#include "projectfiles/fixed_fields.h"
#include "zelcommon/orientation.h"

namespace {

// Maps a model loading code to one report in the caller's buffer. Fixed-size fields of the file
// record are first copied into strings, so that snprintf gets terminated text. The camera and
// image failures only pick a phrase and share the last snprintf, which adds both image file paths;
// success, the two orientation failures and unknown codes write a layout of their own and return
// early.
std::string text(const char* field, size_t size) { return std::string(internal::field_view(field, size)); }

}  // namespace

void pp_model_err_messages(int code, C_mdl_files* files, char* buffer)
{
    // The buffer must hold at least this many bytes: snprintf cuts a longer report there and still
    // terminates it.
    const size_t n = ZEL_MODEL_MESSAGE_SIZE;
    const std::string left = text(files->image_file[0], ZEL_JOB_TEXT_SIZE);
    const std::string right = text(files->image_file[1], ZEL_JOB_TEXT_SIZE);
    const char* what = nullptr;
    switch (code) {
        case ZEL_OK:
            std::snprintf(buffer, n, "%s", "読み込みに成功.");
            return;
        case ZEL_CAMERA_FILE_MISSING:
            what = "カメラ情報ファイルが存在しない";
            break;
        case PPT_HEAD_OPEN_FAILED:
            what = "画像ファイルが存在しないまたはオープンできない";
            break;
        case ZEL_CAMERA_UNREADABLE:
            what = "カメラ情報ファイルの読み込みに失敗";
            break;
        case ZEL_IMAGE_HEADER_UNREADABLE:
            what = "画像ヘッダーの読み込みに失敗";
            break;
        case ZEL_MODEL_NO_RELATIVE:
            std::snprintf(buffer, n, "%s.\n%s.\n%s.\n", "相互標定パラメーター・ファイルの読み込みに失敗",
                          text(files->relative_file, ZEL_JOB_TEXT_SIZE).c_str(), "画像、カメラ情報は読み込み成功.");
            return;
        case ZEL_MODEL_NO_ABSOLUTE:
            std::snprintf(buffer, n, "%s.\n%s.\n%s.\n", "絶対標定パラメーター・ファイルの読み込みに失敗",
                          text(files->absolute_file, ZEL_JOB_TEXT_SIZE).c_str(),
                          "画像、カメラ情報、相互標定は読込成功.");
            return;
        // Unknown codes show the image names, not the file paths that the shared line at the end
        // prints.
        default:
            std::snprintf(buffer, n, "%s.\n%s %s.\n", "モデル情報の読み込みに失敗. 原因不明.",
                          text(files->image_name[0], ZEL_JOB_TEXT_SIZE).c_str(),
                          text(files->image_name[1], ZEL_JOB_TEXT_SIZE).c_str());
            return;
    }
    std::snprintf(buffer, n, "%s.\n%s %s.\n", what, left.c_str(), right.c_str());
}
