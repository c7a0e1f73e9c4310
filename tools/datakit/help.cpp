// "help.txt": the help window's text, code page 1251 (the kit's literals are
// compiled to it), lines ended by CR LF. Paragraphs wider than the page and
// a blank line, so the wrap and the justification show; the whole of it on
// one page above the window's button, which covers the page's last row.
#include <string>

#include "tools/datakit/kit.h"

namespace datakit {
namespace {

const char* const kHelp[] = {
    "ПОМОЩЬ",
    "",
    "Щелчок левой кнопкой выделяет воина, рамка - нескольких. Правая кнопка посылает их туда или на врага.",
    "Рабочие добывают золото и лес и строят: выберите рабочего, здание в меню команд и место. "
    "Зелёная штриховка показывает, где здание может стоять, красная - где нет.",
    "Ферма кормит несколько воинов. Маленькая карта переносит обзор, край экрана прокручивает карту.",
    "F1 - помощь, Enter или Esc - закрыть.",
};

void WriteHelp(const std::string& dir) {
  std::string text;
  for (const char* line : kHelp) text += std::string(line) + "\r\n";
  WriteText(dir, "help.txt", text);
}
Register reg("help", WriteHelp);

}  // namespace
}  // namespace datakit
