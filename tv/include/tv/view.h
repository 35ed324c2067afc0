#pragma once
// TView: the base of everything on the screen.
#include <algorithm>
#include <string_view>
#include "tv/commands.h"
#include "tv/drawbuf.h"
#include "tv/event.h"
#include "tv/objects.h"
#include "tv/palette.h"

class TGroup;

// State flags.
constexpr ushort sfVisible = 0x0001;
constexpr ushort sfCursorVis = 0x0002;
constexpr ushort sfCursorIns = 0x0004;
constexpr ushort sfShadow = 0x0008;
constexpr ushort sfActive = 0x0010;
constexpr ushort sfSelected = 0x0020;
constexpr ushort sfFocused = 0x0040;
constexpr ushort sfDragging = 0x0080;
constexpr ushort sfDisabled = 0x0100;
constexpr ushort sfModal = 0x0200;
constexpr ushort sfDefault = 0x0400;
constexpr ushort sfExposed = 0x0800;

// Option flags.
constexpr ushort ofSelectable = 0x0001;
constexpr ushort ofTopSelect = 0x0002;
constexpr ushort ofFirstClick = 0x0004;
constexpr ushort ofFramed = 0x0008;
constexpr ushort ofPreProcess = 0x0010;
constexpr ushort ofPostProcess = 0x0020;
constexpr ushort ofBuffered = 0x0040;
constexpr ushort ofTileable = 0x0080;
constexpr ushort ofCenterX = 0x0100;
constexpr ushort ofCenterY = 0x0200;
constexpr ushort ofCentered = 0x0300;
constexpr ushort ofValidate = 0x0400;

// Grow modes: which edges follow the owner's bottom right corner when it changes size.
constexpr uchar gfGrowLoX = 0x01;
constexpr uchar gfGrowLoY = 0x02;
constexpr uchar gfGrowHiX = 0x04;
constexpr uchar gfGrowHiY = 0x08;
constexpr uchar gfGrowAll = 0x0F;
constexpr uchar gfGrowRel = 0x10;

// Drag modes.
constexpr uchar dmDragMove = 0x01;
constexpr uchar dmDragGrow = 0x02;
constexpr uchar dmLimitLoX = 0x10;
constexpr uchar dmLimitLoY = 0x20;
constexpr uchar dmLimitHiX = 0x40;
constexpr uchar dmLimitHiY = 0x80;
constexpr uchar dmLimitAll = 0xF0;

// The attribute shown for a colour index that no palette maps.
constexpr uchar ErrorAttr = 0xCF;

// The kinds of events routed by focus, and by position.
constexpr ushort focusedEvents = evKeyboard | evCommand;
constexpr ushort positionalEvents = evMouse;

class TView {
 public:
  explicit TView(const TRect& bounds);
  virtual ~TView();
  TView(const TView&) = delete;
  TView& operator=(const TView&) = delete;

  // Drawing.
  virtual void Draw();
  void DrawView();
  bool Exposed() const;
  void WriteBuf(int x, int y, int w, int h, const TCell* buf);
  // A draw buffer holds a row, or a column (w = 1), of at most MaxViewWidth cells;
  // cells it was never given are blanks.
  void WriteBuf(int x, int y, int w, int h, TDrawBuffer& buf) {
    if (w <= 0 || h <= 0) return;
    if (static_cast<long>(w) * h <= MaxViewWidth) WriteBuf(x, y, w, h, CellsFor(buf, w * h));
    else WriteBuf(x, y, std::min(w, MaxViewWidth), 1, CellsFor(buf, w));
  }
  void WriteLine(int x, int y, int w, int h, const TCell* buf);
  void WriteLine(int x, int y, int w, int h, TDrawBuffer& buf) {
    if (w > 0 && h > 0) WriteLine(x, y, w, h, CellsFor(buf, w));
  }

  // Colours.
  virtual TPalette* GetPalette();
  // Maps a colour index through the palettes up to the application's. With a pair
  // (0xHHLL) both bytes are mapped: low byte first colour, high byte second.
  ushort GetColor(ushort color);
  uchar MapColor(uchar color);

  // Events.
  virtual void HandleEvent(TEvent& event);
  virtual void GetEvent(TEvent& event);
  virtual void PutEvent(const TEvent& event);
  void ClearEvent(TEvent& event);
  bool MouseEvent(TEvent& event, ushort mask);
  bool MouseInView(TPoint mouse);
  bool ContainsMouse(const TEvent& event);
  TPoint MakeGlobal(TPoint source);
  TPoint MakeLocal(TPoint source);

  // State.
  virtual void SetState(ushort state, bool enable);
  bool GetState(ushort state) const { return (State & state) == state; }
  void Select();
  bool Focus();
  void Show();
  void Hide();
  virtual void EndModal(ushort command);
  virtual ushort Execute();
  virtual bool Valid(ushort command);
  virtual ushort GetHelpCtx();
  virtual void Awaken() {}
  TView* TopView();

  // Data exchange with dialogs.
  virtual std::size_t DataSize();
  virtual void GetData(void* rec);
  virtual void SetData(const void* rec);

  // Geometry.
  TRect GetBounds() const;
  TRect GetExtent() const;
  virtual void ChangeBounds(const TRect& bounds);
  virtual void SizeLimits(TPoint& min, TPoint& max);
  void CalcBounds(TRect& bounds, TPoint delta);
  void SetBounds(const TRect& bounds);
  void Locate(TRect& bounds);
  void MoveTo(int x, int y);

  // Cursor.
  void SetCursor(int x, int y);
  void ShowCursor();

  // Commands.
  static bool CommandEnabled(ushort command);
  static void EnableCommand(ushort command);
  static void DisableCommand(ushort command);
  static void GetCommands(TCommandSet& commands);
  static void SetCommands(const TCommandSet& commands);

  TGroup* Owner = nullptr;
  TPoint Origin;
  TPoint Size;
  TPoint Cursor;
  uchar GrowMode = 0;
  uchar DragMode = dmLimitLoY;
  ushort HelpCtx = hcNoContext;
  ushort State = sfVisible;
  ushort Options = 0;
  ushort EventMask = evMouseDown | evKeyDown | evCommand;

  static bool CommandSetChanged;
  static TCommandSet CurCommandSet;
  // Attribute for shadows; the library's own value is dark grey on black.
  static uchar ShadowAttr;
  static TPoint ShadowSize;
  static bool ShowMarkers;

 protected:
  virtual void DrawCursor();
  // Writes h rows of w cells, row r from first + r * stride: WriteBuf's rows follow
  // one another, WriteLine's are one row again (stride 0), and a pattern that moves
  // a cell a row can be one row that long.
  void WriteRows(int x, int y, int w, int h, const TCell* first, int stride);
  static const TCell* CellsFor(TDrawBuffer& buf, int n) {
    buf.Fit(n);
    return buf.Cells();
  }
  friend class TGroup;

 private:
  // Lets ExecView set and restore the modal view that TopView reports.
  static TView*& TopViewSlot();
};

// Sends a message event to a view; returns the InfoPtr of the view that cleared it
// (handled it), or nullptr.
void* Message(TView* receiver, ushort what, ushort command, void* infoPtr);
