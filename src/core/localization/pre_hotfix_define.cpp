#include "core/localization/pre_hotfix_define.h"

namespace QL::Localization {

const LangMap& PreHotfixDefine::LangMap_CN() {
    static const LangMap s_Texts = {
        {"PermissionTitle", "权限设定"},
        {"PermissionInfo", "【必要】设备、照片、媒体文件存储权限"},
        {"PermissionDesc",
         "此权限为安装游戏必要权限，同意权限后游戏会安装到外部存储器上。\n\n"
         "拒绝必要权限时，游戏将无法正常运行。\n\n"
         "<color=#FFFE39>* 不会访问设备上的照片和文件。</color>"},
        {"Confirm", "确 定"},
        {"GotoTitle", "权限被拒绝"},
        {"GotoDesc", "为正常启动本游戏，请前往手机“设置”界面，开启要求的使用权限。"},
        {"Settings", "设 置"},
        {"Quit", "退 出"},
        {"Title", "标题"},
        {"InitRes", "初始化资源中"},
        {"GetWebInfo", "请求web数据中"},
        {"LoadDll", "加载DLL中"},
        {"HotUpdate", "正在下载更新，请稍后..."},
        {"PatchSize", "更新大小"},
        {"HotUpdating", "下载中"},
        {"Speed", "下载速度"},
        {"Login", "游戏登录中"},
        {"Resource", "加载资源中"},
        {"Config", "加载配置文件中"},
        {"ConnectServer", "连接服务器中"},
        {"LoadData", "载入数据中"},
        {"Title_PP", "隐私协议"},
        {"Title_UA", "用户协议"},
        {"Title_Maintenance", "停服公告"},
        {"Title_Repair", "修复提示"},
        {"Repair_Tips",
         "是否修复？\n"
         "确认后游戏将会退出，再次进入后执行修复流程。\n"
         "客户端修复需要重新下载资源，可能持续较长时间，望您耐心等待。"},
    };
    return s_Texts;
}

const LangMap& PreHotfixDefine::LangMap_TW() {
    static const LangMap s_Texts = {
        {"PermissionTitle", "權限設定"},
        {"PermissionInfo", "【必要】設備、照片、媒體檔案儲存權限"},
        {"PermissionDesc",
         "此權限為安裝遊戲必要權限，同意權限後遊戲會安裝到外部記憶體上。\n\n"
         "拒絕必要權限時，遊戲將無法正常運作。\n\n"
         "<color=#FFFE39>* 不會存取裝置上的照片和檔案。</color>"},
        {"Confirm", "確 定"},
        {"GotoTitle", "權限被拒絕"},
        {"GotoDesc", "為正常啟動本遊戲，請前往手機「設定」介面，開啟要求的使用權限。"},
        {"Settings", "設 定"},
        {"Quit", "退 出"},
        {"Title", "標題"},
        {"InitRes", "初始化資源中"},
        {"GetWebInfo", "請求web數據中"},
        {"LoadDll", "加載DLL中"},
        {"HotUpdate", "正在下載更新，請稍後..."},
        {"PatchSize", "更新大小"},
        {"HotUpdating", "下載中"},
        {"Speed", "下載速度"},
        {"Login", "遊戲登錄中"},
        {"Resource", "載入資源中"},
        {"Config", "載入設定檔中"},
        {"ConnectServer", "連接伺服器中"},
        {"LoadData", "載入資料中"},
        {"Title_PP", "隱私協議"},
        {"Title_UA", "用戶協議"},
        {"Title_Maintenance", "停服公告"},
        {"Title_Repair", "修復提示"},
        {"Repair_Tips",
         "是否修復？\n"
         "確認後遊戲將會退出，再次進入後執行修復流程。\n"
         "客戶端修復需要重新下載資源，可能持續較長時間，望您耐心等待。"},
    };
    return s_Texts;
}

}  // namespace QL::Localization
