// Everything of the DOS services layer.
#pragma once

#include "dos/cp437.h"
#include "dos/dir.h"
#include "dos/drives.h"
#include "dos/errors.h"
#include "dos/file.h"
#include "dos/paths.h"
#include "dos/runerror.h"
#include "dos/system.h"
#include "dos/textfile.h"
