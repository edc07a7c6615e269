// A playing movie as the compositor shows it. While the interpreter waits for
// a movie the frame is not composed: the picture the player last saw stays,
// and the movie's current picture is copied over it in its rectangle (with
// the rest of the screen black when the movie fills the screen), only when a
// new picture has come.
#pragma once
#include <cstdint>

#include "graphics/argb8888.h"

namespace kel {

class MoviePicture {
 public:
  virtual ~MoviePicture() = default;
  // The picture to show now, at its rectangle's size; null while the movie
  // shows nothing.
  virtual const TARGB8888* Picture() const = 0;
  // Where its top-left corner goes on the screen.
  virtual int Left() const = 0;
  virtual int Top() const = 0;
  // The movie fills the screen: what lies outside its picture is black.
  virtual bool FillsScreen() const = 0;
  // Changes with every new picture.
  virtual uint64_t Serial() const = 0;
};

// Puts a movie's pictures on the screen surface as they change.
class MovieOverlay {
 public:
  // Copies the movie's picture into target (clipped) when it changed since
  // the last call, or whatever it is after Forget. False when nothing was
  // drawn; else the rows written, [*top, *bottom).
  bool Draw(const MoviePicture& movie, TARGB8888& target, int* top, int* bottom);
  // A frame was composed over the movie: the next Draw draws it whole.
  void Forget() { drawn_ = false; }

 private:
  bool drawn_ = false;
  uint64_t serial_ = 0;
};

}  // namespace kel
