// The interface resources loaded once at start-up: the three menu fonts,
// the 43 interface pictures and the player's name for network play.
#pragma once

#include "engine/font.h"
#include "ui/bpx.h"

struct RlcSet;

// The menu fonts, each on a sprite set of its own, first code 0.
extern RlcSet *FontSetPassive, *FontSetActive, *FontSetDisabled;
extern GlyphFont PassiveFont, ActiveFont, DisabledFont;

// "e" pictures are a control's normal look, "p" its pressed look, "d" and
// "w" its disabled look.
extern BpxImage MenuBackPicture, PicPanel1;
extern BpxImage PicR128x20p, PicR128x20e, PicR80x20e, PicR80x20p, PicW106x28d, PicR106x28e, PicR106x28p;
extern BpxImage PicW164x28d, PicR164x28e, PicR164x28p, PicW224x28d, PicR224x28e;
extern BpxImage PicSbUpE, PicSbUpP, PicSbUpD, PicSbDnE, PicSbDnP, PicSbDnD;
extern BpxImage PicSbLfE, PicSbLfP, PicSbLfD, PicSbRiE, PicSbRiP, PicSbRiD;
extern BpxImage PicSbVbar, PicSbVbare, PicSbHbar, PicSbHbare, PicSbBtn;
extern BpxImage PicChk1On, PicChk1Off, PicChk2On, PicChk2Off;
extern BpxImage PicW160x160, PicW160x256, PicY288x256, PicY352x352, PicY288x128, PicW288x256, PicW352x352,
    PicW288x128;

struct InterfacePicture {
  BpxImage* image;
  const char* file;
};
// Every interface picture in the order they are loaded.
constexpr int kInterfacePictures = 43;
extern const InterfacePicture InterfacePictures[kInterfacePictures];

// The size of "panel1.bpx": the main menu and the options dialogs place
// their items by it.
extern int PanelPicW, PanelPicH;

// The player's name in network play: 20 characters and the terminator.
constexpr int kPlayerNameLen = 20;
extern char PlayerName[kPlayerNameLen + 1];

// The computer's name into PlayerName, the menu fonts, then the pictures.
// Pictures that could not be read are reported in one box; their handles
// stay empty and draw nothing.
void LoadInterface();
