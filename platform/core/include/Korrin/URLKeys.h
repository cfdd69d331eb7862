// Keys of the program's web addresses; the addresses themselves are looked up by the application framework.
#pragma once

#include <map>
#include <string>

namespace Korrin {

enum URLKeys {
    FAQ_URL_menu = 0,
    HOMEPAGE_URL_menu = 1,
    HOMEPAGE_URL_menuabout = 2,
    HOMEPAGE_URL_socialtab = 3,
    DOWNLOAD_URL_checkupdatest = 4,
    UPGRADE_URL_checkupdatest = 5,
    HELP_URL_menu = 6,
    LIVECHAT_URL_menu = 7,
    LIVECHAT_URL_other = 8,
    GET_MORE_SOFTWARE_URL_menu = 9,
    CUSTOM_ABOUT_URL = 10,
    CUSTOM_ABOUT_CAPTION_URL = 11,
    THANK_FOR_INSTALL_URL = 12,
    THANK_FOR_REINSTALL_URL = 13,
    GET_LAME_URL = 14,
    CHECK_FOR_UPDATES_URL = 15,
    CHANGELOG_URL = 16,
    REVIEW_FOR_APPSTORE_URL = 17
};

// Each key to its name.
extern const std::map<URLKeys, std::string> g_UrlKeysMap;

} // namespace Korrin
