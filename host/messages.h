#pragma once
// The plugin's fixed texts, as the GBK bytes the host and the user see.
// Each is spelled in hex; a test checks them against their readable form.

namespace messages {

// "按键无法正常接收参数#3861"
inline constexpr char kParameterNotice[] =
    "\xB0\xB4\xBC\xFC\xCE\xDE\xB7\xA8\xD5\xFD\xB3\xA3\xBD\xD3\xCA\xD5\xB2\xCE\xCA\xFD"
    "#3861";
// "信息："
inline constexpr char kNoticeCaption[] = "\xD0\xC5\xCF\xA2\xA3\xBA";
// "错误"
inline constexpr char kErrorCaption[] = "\xB4\xED\xCE\xF3";
// "运行时出错!"
inline constexpr char kErrorHeading[] = "\xD4\xCB\xD0\xD0\xCA\xB1\xB3\xF6\xB4\xED!";
// "错误代码："
inline constexpr char kErrorCodeLabel[] = "\xB4\xED\xCE\xF3\xB4\xFA\xC2\xEB\xA3\xBA";
// "错误信息："
inline constexpr char kErrorMessageLabel[] = "\xB4\xED\xCE\xF3\xD0\xC5\xCF\xA2\xA3\xBA";
// "数组成员引用下标必须大于等于1"
inline constexpr char kIndexBelowFirst[] =
    "\xCA\xFD\xD7\xE9\xB3\xC9\xD4\xB1\xD2\xFD\xD3\xC3\xCF\xC2\xB1\xEA\xB1\xD8\xD0\xEB"
    "\xB4\xF3\xD3\xDA\xB5\xC8\xD3\xDA"
    "1";
// "数组成员引用下标超出定义范围"
inline constexpr char kIndexBeyondLast[] =
    "\xCA\xFD\xD7\xE9\xB3\xC9\xD4\xB1\xD2\xFD\xD3\xC3\xCF\xC2\xB1\xEA\xB3\xAC\xB3\xF6"
    "\xB6\xA8\xD2\xE5\xB7\xB6\xCE\xA7";
// "分配 %d 字节内存失败!" (a printf format: %d is the byte count)
inline constexpr char kAllocationFailed[] =
    "\xB7\xD6\xC5\xE4 %d \xD7\xD6\xBD\xDA\xC4\xDA\xB4\xE6\xCA\xA7\xB0\xDC!";

// "Kestu软件管理系统插件"
inline constexpr char kPluginDescription[] =
    "Kestu\xC8\xED\xBC\xFE\xB9\xDC\xC0\xED\xCF\xB5\xCD\xB3\xB2\xE5\xBC\xFE";

// Call forms of the three information commands.
// "取系统时间()"
inline constexpr char kDatePrototype[] = "\xC8\xA1\xCF\xB5\xCD\xB3\xCA\xB1\xBC\xE4()";
// "取CpuID()"
inline constexpr char kCpuIdPrototype[] =
    "\xC8\xA1"
    "CpuID()";
// "取自身MD5()"
inline constexpr char kFileMd5Prototype[] =
    "\xC8\xA1\xD7\xD4\xC9\xED"
    "MD5()";

}  // namespace messages
