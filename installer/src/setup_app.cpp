/*
 * Runs the installer's screen: constructing the application sets it up and shows the About box
 * before the main loop starts. Menu and status line entries then only send commands, which come
 * back through HandleEvent to open a box or start the installation. The palette is built on the
 * first request and kept for the rest of the run.
 */
#include "installer/setup_app.h"

#include <memory>
#include <string>
#include <vector>

#include "shared/commands.h"
#include "shared/infobox.h"
#include "tv/menus.h"
#include "tv/palettes.h"
#include "tv/statusline.h"

namespace {

// The library's colour palette with the dialog entries on red. It is used on every
// display, monochrome ones included, so the installer always looks the same.
TPalette MakeSetupPalette() {
  // The copy starts at StdAppColor[1], so palette entry n sits at entries[n - 1]: {17, 0x4A}
  // changes entries[16]. An Index must stay within 1 to 127.
  std::string entries(reinterpret_cast<const char*>(StdAppColor + 1), 127);
  static constexpr struct {
    int Index;
    std::uint8_t Attr;
  } Replaced[] = {
      {17, 0x4A}, {32, 0x4F}, {33, 0x4F}, {34, 0x4A}, {35, 0x60}, {36, 0x60}, {37, 0x4F}, {38, 0x40},
      {39, 0x4F}, {40, 0x4E}, {46, 0x40}, {47, 0x10}, {48, 0x1F}, {49, 0x1E}, {57, 0x0A}, {58, 0x3E},
  };
  for (const auto& r : Replaced) entries[static_cast<std::size_t>(r.Index - 1)] = static_cast<char>(r.Attr);
  return TPalette(entries);
}

}  // namespace

TSetupApp::TSetupApp() {
  InitApplication();
  // The box runs on Desktop, so the application has to be initialised first.
  ShowAbout();
}

TPalette* TSetupApp::GetPalette() {
  static TPalette palette = MakeSetupPalette();
  return &palette;
}

void TSetupApp::HandleEvent(TEvent& event) {
  TBannerApp::HandleEvent(event);
  if (event.What != evCommand) return;
  switch (event.Message.Command) {
    case cmAbout: ShowAbout(); break;
    case cmWarranty: ShowWarranty(); break;
    case cmInstall: Install(); break;
    // Leaves unknown commands uncleared, so that they are not marked as handled here.
    default: return;
  }
  ClearEvent(event);
}

void TSetupApp::InitMenuBar() {
  TRect r = GetExtent();
  r.b.y = r.a.y + 1;
  SetMenuBar(std::make_unique<TMenuBar>(
      r, NewMenu(NewSubMenu(" ~S~etup Menu ", hcNoContext,
                            NewMenu(NewItem(" ~I~nstall ", "Alt+I", kbAltI, cmInstall, hcNoContext))),
                 NewSubMenu(" ~H~elp ", hcNoContext,
                            NewMenu(NewItem("  ~W~arranty  ", "", kbAltW, cmWarranty, hcNoContext),
                                    NewItem("  A~b~out  ", "", kbAltB, cmAbout, hcNoContext))))));
}

void TSetupApp::InitStatusLine() {
  TRect r = GetExtent();
  r.a.y = r.b.y - 1;
  SetStatusLine(std::make_unique<TStatusLine>(
      r, std::vector<TStatusDef>{{0, 0xFFFF, {{" E~x~it Setup", kbAltX, cmQuit}}}}));
}
