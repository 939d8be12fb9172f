#pragma once
// arven-label: the label preview for layout authors, on the command line.
//
//   arven-label render FILE.zpl... [--dpi 203|300|600] -o OUT.png
//   arven-label layout DBPARAMS ID [--param NAME[:TYPE]=VALUE ...] [--dpi D] -o DIR
//
// `render` draws every label of the ZPL files, sent in order to one
// printer (so a GRF file given first puts its graphics in memory); a second
// label goes to OUT-2.png, and so on. `layout` composes a stored label layout for the
// given parameters as the label printing would (without printing or
// stamping its use) and draws each label of each resolution the layout
// has, with the graphics of its packages in the printer's memory, into
// DIR as layout-ID-DPI-N.png beside its text layout-ID-DPI-N.zpl. DBPARAMS is
// the host's connection text file; the role password comes from the
// user's settings, as for the library. TYPE is text (the default), number
// or date (dd/mm/yyyy or yyyy-mm-dd). Unknown commands and what could not
// be drawn are listed for each picture. Bytes past the renderer's limits
// (zpl/zpl_limits.h) are refused: the message names the command and the
// limit, nothing is written and the status is 1.
#include <QStringList>
#include <QTextStream>

namespace arven::tools {

// Runs the tool on `args` (without the program name); returns the exit
// status: 0 done, 1 failed, 2 usage.
int runLabelTool(const QStringList& args, QTextStream& out, QTextStream& err);

}  // namespace arven::tools
