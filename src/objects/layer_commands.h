// The commands that image objects and the cursor objects share, each a thin
// call of the image layer's operation (image_commands.cpp).
#pragma once
#include "graphics/image_lib.h"
#include "script/interpreter.h"
#include "script/word_buf.h"

namespace kel::layer_commands {

void Reset(TKelScript& s, const TWordBuf& w, TImageLib& l);
// LoadImage with reuse; a failure is reported as "\l:画像ファイルのロードに失敗："
// with both names; the clock is held for one tick either way.
void Load(TKelScript& s, const TWordBuf& w, TImageLib& l);
void Enable(TKelScript& s, const TWordBuf& w, TImageLib& l);
void Disable(TKelScript& s, const TWordBuf& w, TImageLib& l);
void Move(TKelScript& s, const TWordBuf& w, TImageLib& l);
void Easing(TKelScript& s, const TWordBuf& w, TImageLib& l);
// -1 without an argument.
void InputMask(TKelScript& s, const TWordBuf& w, TImageLib& l);
void DrawMask(TKelScript& s, const TWordBuf& w, TImageLib& l);

}  // namespace kel::layer_commands
