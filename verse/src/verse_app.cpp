#include "verse/verse_app.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "dos/dir.h"
#include "dos/file.h"
#include "dos/paths.h"
#include "dos/system.h"
#include "shared/commands.h"
#include "shared/infobox.h"
#include "tv/desktop.h"
#include "tv/helpfile.h"
#include "tv/helpwin.h"
#include "tv/menus.h"
#include "tv/msgbox.h"
#include "tv/palettes.h"
#include "tv/statusline.h"
#include "tv/stream.h"
#include "verse/color_dialog.h"
#include "verse/help_contexts.h"
#include "verse/verse_palettes.h"
#include "verse/verse_view.h"
#include "verse/verse_window.h"

bool HelpActive = false;

namespace {
// A text of the run-time library holds at most 255 characters; host directories on
// a drive are often deeper than DOS ones, so the help file's name gets all of them.
constexpr std::size_t MaxText = 255;

TRect InsideScreen(TRect r, TPoint screen) {
  r.Intersect(TRect(0, 0, screen.x, screen.y));
  r.a.x = std::min(r.a.x, screen.x);
  r.a.y = std::min(r.a.y, screen.y);
  r.b.x = std::max(r.b.x, r.a.x);
  r.b.y = std::max(r.b.y, r.a.y);
  return r;
}

TVerseWindow* FindVerseWindow() {
  if (!Desktop) return nullptr;
  for (const auto& v : Desktop->SubViews())
    if (auto* w = dynamic_cast<TVerseWindow*>(v.get())) return w;
  return nullptr;
}
}  // namespace

TRect TVerseApp::StatusLineBounds(TPoint screen) {
  const int left = screen.x / 2 - 6;
  return InsideScreen(TRect(left, screen.y - 1, left + 12, screen.y), screen);
}

TRect TVerseApp::ClockBounds(TPoint screen) {
  return InsideScreen(TRect(screen.x - 9, 0, screen.x, 1), screen);
}

TRect TVerseApp::VerseWindowBounds(TPoint screen) {
  TRect r(0, 0, screen.x, screen.y);
  r.a.y += 4;
  r.b.y -= 10;
  return InsideScreen(r, screen);
}

TVerseApp::TVerseApp() {
  const dos::TSavedDir entryDirectory = CurrentDirectory();
  ReenterProgramDirectory();
  InitApplication();
  TView::ShadowAttr = 0;

  std::unique_ptr<std::string> palette;
  if (LoadColorPalette(palette) && palette) {
    TPalette& live = *GetPalette();
    // The table has room for 135 entries; a longer palette is cut there.
    const int n = std::min(static_cast<int>(palette->size()), AppPaletteSize);
    live[0] = static_cast<std::uint8_t>(n);
    for (int i = 0; i < n; ++i)
      live[i + 1] = static_cast<std::uint8_t>((*palette)[static_cast<std::size_t>(i)]);
    DoneMemory();
    ReDraw();
    palette.reset();
  }

  RegisterHelpFile();
  Clock = Insert(std::make_unique<TClockView>(ClockBounds(Size)));
  InsertVerseWindow();
  ReturnToDirectoryOrStop(entryDirectory);
}

void TVerseApp::InsertVerseWindow() {
  auto w = std::make_unique<TVerseWindow>(VerseWindowBounds(Size));
  // Building the window loads the verse, and the screen may change its size while an
  // error box of the load is open, before the window is on the desktop for a resize
  // to lay it out: it goes in laid out for the screen as it is now.
  const TRect bounds = VerseWindowBounds(Size);
  if (!(w->GetBounds() == bounds)) w->ChangeBounds(bounds);
  w->HelpCtx = hcVerseWindow;
  VerseWindow = Desktop->Insert(std::move(w));
  AwaitingFrame = VerseWindow->VerseView() != nullptr && VerseWindow->VerseView()->VersePending();
}

void TVerseApp::FrameShown() {
  if (VerseWindow != nullptr && VerseWindow->VerseView() != nullptr) VerseWindow->VerseView()->CommitVerse();
}

std::string TVerseApp::UnseenVerse() const {
  return VerseWindow != nullptr && VerseWindow->VerseView() != nullptr
             ? VerseWindow->VerseView()->UnseenRecord()
             : std::string();
}

void TVerseApp::InitMenuBar() {
  TRect r = GetExtent();
  r.b.y = r.a.y + 1;
  SetMenuBar(std::make_unique<TMenuBar>(
      r,
      NewMenu(NewSubMenu(" C~u~stomize ", hcNoContext,
                         NewMenu(NewItem("\xAE C~o~lor \xAF", "Alt+O", kbAltO, cmColor, hcNoContext))),
              NewSubMenu("\x01 ~I~nfo \x01", hcNoContext,
                         NewMenu(NewItem("\xAE ~A~bout \xAF", "", kbNoKey, cmAbout, hcNoContext),
                                 NewItem("\xAE ~W~arranty \xAF", "", kbNoKey, cmWarranty, hcNoContext))))));
}

void TVerseApp::InitStatusLine() {
  SetStatusLine(std::make_unique<TStatusLine>(
      StatusLineBounds(Size),
      std::vector<TStatusDef>{
          {0, 0xFFFF, {{" ~C~ontinue ", kbAltC, cmQuit}, {"", kbF5, cmMenu}, {"", kbF1, cmHelp}}}}));
}

void TVerseApp::GetEvent(TEvent& event) {
  TBannerApp::GetEvent(event);
  if (event.What == evCommand && event.Message.Command == cmHelp && !HelpActive) {
    HelpActive = true;
    std::string dir, name, ext;
    dos::FSplit(dos::ProgramPath(), dir, name, ext);
    // Read a block at a time: the index and the topics are read a number at a time.
    constexpr std::size_t helpBlock = 4096;
    std::unique_ptr<TDosStream> stream;
    if (!dir.empty()) {
      std::string helpName = dir + "Help.hlp";
      if (helpName.size() > MaxText) helpName.resize(MaxText);
      stream = std::make_unique<TBufStream>(helpName, stOpenRead, helpBlock);
    } else {
      // DOS cannot spell the program's folder (or no drive holds it): the help file
      // beside the program is found by the host's path to it.
      dos::TFile beside;
      const int opened = beside.ResetBesideProgram("Help.hlp");
      stream = std::make_unique<TBufStream>(std::move(beside), opened, helpBlock);
    }
    auto helpFile = std::make_unique<THelpFile>(std::move(stream));
    if (helpFile->Stream().Status != stOk) {
      MessageBox("Could not open help file.", mfError | mfOKButton);
      helpFile.reset();
    } else {
      auto w = std::make_unique<THelpWindow>(std::move(helpFile), GetHelpCtx());
      w->Flags &= static_cast<uchar>(~(wfMove | wfGrow | wfZoom));
      if (!LowMemory() && w->Valid(cmValid)) ExecView(w.get());
      ClearEvent(event);
    }
    HelpActive = false;
  }
  // Presses on the status line were taken above; everywhere else only the left
  // button alone counts.
  if (event.What == evMouseDown && event.Mouse.Buttons != mbLeftButton) event.What = evNothing;
}

TPalette* TVerseApp::GetPalette() {
  const int mode = AppPalette >= apColor && AppPalette <= apMonochrome ? AppPalette : apColor;
  return &AppPalettes[mode];
}

void TVerseApp::HandleEvent(TEvent& event) {
  TBannerApp::HandleEvent(event);
  if (event.What != evCommand) return;
  switch (event.Message.Command) {
    case cmAbout: ShowAbout(); break;
    case cmWarranty: ShowWarranty(); break;
    case cmColor: Customize(); break;
    default: return;
  }
  ClearEvent(event);
}

void TVerseApp::Idle() {
  TBannerApp::Idle();
  if (Clock) Clock->Update();
}

void TVerseApp::Customize() { CustomizeColors(); }

void TVerseApp::ChangeBounds(const TRect& bounds) {
  TBannerApp::ChangeBounds(bounds);
  if (StatusLine) StatusLine->ChangeBounds(StatusLineBounds(Size));
  if (Clock) Clock->ChangeBounds(ClockBounds(Size));
  if (TVerseWindow* w = FindVerseWindow()) w->ChangeBounds(VerseWindowBounds(Size));
}
