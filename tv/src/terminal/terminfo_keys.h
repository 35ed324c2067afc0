#pragma once
// The keys whose bytes the terminfo entry gives (function keys, arrows, the editing
// keys), added to the decoder beside the sequences it knows already.
#include "tv/input_decoder.h"

namespace tty {

void AddTerminfoKeys(TInputDecoder& decoder);

}  // namespace tty
