/*
 * Exports the library's symbols while KQTSCENE_LIBRARY is defined, otherwise imports them.
 */
#pragma once

#include <QtGlobal>

#if defined(KQTSCENE_LIBRARY)
#define KQTSCENE_EXPORT Q_DECL_EXPORT
#else
#define KQTSCENE_EXPORT Q_DECL_IMPORT
#endif
