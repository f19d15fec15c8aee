#pragma once

#include <QtCore/qglobal.h>

// Symbols of the Velquist library; everything else in it stays hidden.
#if defined(VELQUIST_BUILDING)
#define VELQUIST_EXPORT Q_DECL_EXPORT
#else
#define VELQUIST_EXPORT Q_DECL_IMPORT
#endif
