// A probe of the include rules: a test includes its helpers by their folder.
#include "support/app_fixture.h"
