// A window's rectangle as position and size, in pixels.
#pragma once

class CWindowRect {
public:
  CWindowRect() : x(0), y(0), cx(0), cy(0) {}
  CWindowRect(int x0, int y0, int cx0, int cy0) : x(x0), y(y0), cx(cx0), cy(cy0) {}
  virtual ~CWindowRect() {}
  int x;
  int y;
  int cx;
  int cy;
};
