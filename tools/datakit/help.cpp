// "help.txt": the help window's text, code page 1251 (the kit's literals are
// compiled to it), lines ended by CR LF. Paragraphs wider than the page,
// blank lines between them, indented key lines, and more lines than one
// page holds, so the wrap, the justification and the scrolling all show.
#include <string>

#include "tools/datakit/kit.h"

namespace datakit {
namespace {

const char* const kHelp[] = {
    "ПОМОЩЬ",
    "",
    "Выделение. Щёлкните левой кнопкой мыши по своему воину, чтобы выделить его, или обведите рамкой "
    "нескольких, удерживая кнопку. Щелчок правой кнопкой по земле посылает выделенных туда, щелчок по "
    "врагу приказывает напасть на него.",
    "",
    "Хозяйство. Рабочие добывают золото, рубят лес и строят здания. Каждая ферма кормит несколько "
    "воинов: когда еды не хватает, новые воины не появляются, пока не будет построена ещё одна ферма.",
    "",
    "Клавиши:",
    "    F1 - эта страница;",
    "    Page Up, Page Down - листать;",
    "    стрелки вверх и вниз - на строку;",
    "    Enter или Esc - закрыть.",
    "",
    "Карта. Маленькая карта в левом верхнем углу показывает всю землю, туман скрывает то, чего ваши "
    "воины не видят. Щелчок по маленькой карте переносит туда обзор; подведите мышь к краю экрана, "
    "чтобы прокрутить карту.",
    "",
    "Постройки. Выберите рабочего, затем здание в меню команд и место на карте. Зелёная штриховка "
    "показывает, где здание может стоять, красная - где нет.",
    "",
    "Корабли и летающие воины ходят по своим путям: корабли только по воде, летающие над всем. "
    "Нефть добывают в море с нефтяных пятен.",
    "",
    "Удачи в бою!",
};

void WriteHelp(const std::string& dir) {
  std::string text;
  for (const char* line : kHelp) text += std::string(line) + "\r\n";
  WriteText(dir, "help.txt", text);
}
Register reg("help", WriteHelp);

}  // namespace
}  // namespace datakit
