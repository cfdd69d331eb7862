/*
 * Maps each listed URL key to its own name as text, in a constant table filled during static
 * initialization. Code that runs in another static initializer may find it not yet built.
 */
#include "Korrin/URLKeys.h"

namespace Korrin {

// The # operator takes the argument as spelled, so the text always equals the enumerator's name;
// renaming an enumerator therefore changes the string that lookups yield.
#define KORRIN_URL_KEY(key)                                                                                            \
    {                                                                                                                  \
        key, #key                                                                                                      \
    }
const std::map<URLKeys, std::string> g_UrlKeysMap = {
    KORRIN_URL_KEY(FAQ_URL_menu),
    KORRIN_URL_KEY(HOMEPAGE_URL_menu),
    KORRIN_URL_KEY(HOMEPAGE_URL_menuabout),
    KORRIN_URL_KEY(HOMEPAGE_URL_socialtab),
    KORRIN_URL_KEY(DOWNLOAD_URL_checkupdatest),
    KORRIN_URL_KEY(UPGRADE_URL_checkupdatest),
    KORRIN_URL_KEY(HELP_URL_menu),
    KORRIN_URL_KEY(LIVECHAT_URL_menu),
    KORRIN_URL_KEY(LIVECHAT_URL_other),
    KORRIN_URL_KEY(GET_MORE_SOFTWARE_URL_menu),
    KORRIN_URL_KEY(CUSTOM_ABOUT_URL),
    KORRIN_URL_KEY(CUSTOM_ABOUT_CAPTION_URL),
    KORRIN_URL_KEY(THANK_FOR_INSTALL_URL),
    KORRIN_URL_KEY(THANK_FOR_REINSTALL_URL),
    KORRIN_URL_KEY(GET_LAME_URL),
    KORRIN_URL_KEY(CHECK_FOR_UPDATES_URL),
    KORRIN_URL_KEY(CHANGELOG_URL),
    KORRIN_URL_KEY(REVIEW_FOR_APPSTORE_URL),
};
#undef KORRIN_URL_KEY

} // namespace Korrin
