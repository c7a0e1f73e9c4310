/*
 * Holds the interface's pictures and glyph fonts as globals and fills them in LoadInterface, which
 * also takes the player's name from the computer. One table pairs each picture with its file, and
 * both the loading loop and the report of failed files work from it. Code that needs a picture's
 * size or a font has to run after LoadInterface.
 */
#include "ui/interface.h"

#include <cstring>
#include <string>

#include "engine/rlc.h"
#include "platform/platform.h"

RlcSet *FontSetPassive = nullptr, *FontSetActive = nullptr, *FontSetDisabled = nullptr;
GlyphFont PassiveFont, ActiveFont, DisabledFont;

BpxImage MenuBackPicture, PicPanel1;
BpxImage PicR128x20p, PicR128x20e, PicR80x20e, PicR80x20p, PicW106x28d, PicR106x28e, PicR106x28p;
BpxImage PicW164x28d, PicR164x28e, PicR164x28p, PicW224x28d, PicR224x28e;
BpxImage PicSbUpE, PicSbUpP, PicSbUpD, PicSbDnE, PicSbDnP, PicSbDnD;
BpxImage PicSbLfE, PicSbLfP, PicSbLfD, PicSbRiE, PicSbRiP, PicSbRiD;
BpxImage PicSbVbar, PicSbVbare, PicSbHbar, PicSbHbare, PicSbBtn;
BpxImage PicChk1On, PicChk1Off, PicChk2On, PicChk2Off;
BpxImage PicW160x160, PicW160x256, PicY288x256, PicY352x352, PicY288x128, PicW288x256, PicW352x352, PicW288x128;

// A picture without a row here is not loaded by LoadInterface. The rows must match
// kInterfacePictures in number, as a row too few would hand the loop a null image.
const InterfacePicture InterfacePictures[kInterfacePictures] = {
    {&MenuBackPicture, "zast.bpx"},  {&PicPanel1, "panel1.bpx"},     {&PicR128x20p, "r128x20p.bpx"},
    {&PicR128x20e, "r128x20e.bpx"},  {&PicR80x20e, "r80x20e.bpx"},    {&PicR80x20p, "r80x20p.bpx"},
    {&PicW106x28d, "w106x28d.bpx"},  {&PicR106x28e, "r106x28e.bpx"},  {&PicR106x28p, "r106x28p.bpx"},
    {&PicW164x28d, "w164x28d.bpx"},  {&PicR164x28e, "r164x28e.bpx"},  {&PicR164x28p, "r164x28p.bpx"},
    {&PicW224x28d, "w224x28d.bpx"},  {&PicR224x28e, "r224x28e.bpx"},  {&PicSbUpE, "sb_up_e.bpx"},
    {&PicSbUpP, "sb_up_p.bpx"},      {&PicSbUpD, "sb_up_d.bpx"},      {&PicSbDnE, "sb_dn_e.bpx"},
    {&PicSbDnP, "sb_dn_p.bpx"},      {&PicSbDnD, "sb_dn_d.bpx"},      {&PicSbLfE, "sb_lf_e.bpx"},
    {&PicSbLfP, "sb_lf_p.bpx"},      {&PicSbLfD, "sb_lf_d.bpx"},      {&PicSbRiE, "sb_ri_e.bpx"},
    {&PicSbRiP, "sb_ri_p.bpx"},      {&PicSbRiD, "sb_ri_d.bpx"},      {&PicSbVbar, "sb_vbar.bpx"},
    {&PicSbVbare, "sb_vbare.bpx"},   {&PicSbHbar, "sb_hbar.bpx"},     {&PicSbHbare, "sb_hbare.bpx"},
    {&PicSbBtn, "sb_btn.bpx"},       {&PicChk1On, "chk1_on.bpx"},     {&PicChk1Off, "chk1_off.bpx"},
    {&PicChk2On, "chk2_on.bpx"},     {&PicChk2Off, "chk2_off.bpx"},   {&PicW160x160, "w160x160.bpx"},
    {&PicW160x256, "w160x256.bpx"},  {&PicY288x256, "y288x256.bpx"},  {&PicY352x352, "y352x352.bpx"},
    {&PicY288x128, "y288x128.bpx"},  {&PicW288x256, "w288x256.bpx"},  {&PicW352x352, "w352x352.bpx"},
    {&PicW288x128, "w288x128.bpx"},
};

int PanelPicW = 0, PanelPicH = 0;
char PlayerName[kPlayerNameLen + 1] = "";

void LoadInterface() {
  const std::string name = plat::ComputerName();
  std::strncpy(PlayerName, name.c_str(), kPlayerNameLen);
  // strncpy writes no terminator when the name fills the whole length, so it is set here.
  PlayerName[kPlayerNameLen] = 0;

  const struct {
    const char* file;
    RlcSet*& set;
    GlyphFont* font;
  } fonts[] = {{"fpassive.rlc", FontSetPassive, &PassiveFont},
               {"factive.rlc", FontSetActive, &ActiveFont},
               {"fdisable.rlc", FontSetDisabled, &DisabledFont}};
  for (const auto& f : fonts) {
    // The set member refers to the global pointer itself, so the font is initialised from what the
    // load has just stored there.
    LoadRlc(f.file, f.set);
    InitGlyphFont(f.font, f.set, 0);
  }

  // The dialogs take every size from their pictures: one that is missing
  // makes its widgets empty, one cut short shows a blank tail, so the
  // player is told which files to restore.
  std::string missing;
  int count = 0;
  for (const InterfacePicture& p : InterfacePictures) {
    if (LoadBpx(p.image, p.file)) continue;
    // The counter is still 0 at the first failure, so the comma comes only before later names, as
    // in "a.bpx, b.bpx".
    missing += (count++ ? ", " : "") + std::string(p.file);
  }
  // Read after the loop, because the size is known only once the picture is loaded.
  PanelPicW = PicPanel1.Width();
  PanelPicH = PicPanel1.Height();
  // All failures are gathered into one message, and the function then returns normally.
  if (count) {
    std::string text = (count == 1 ? "Can't load interface picture " : "Can't load interface pictures: ") + missing + ".";
    plat::MessageBox(text.c_str(), "Loading failed...", plat::MB_OK);
  }
}
