#pragma once
// The observed G(r) of a pattern: the sizing of its point arrays and the
// three layouts of observed files, the PDFgui-style file with a
// "start data" header, the XYSIGMA file and the free columns of the
// tolerant table reader, each with its window and its rule for sigmas.
#include <cstdint>

#include "nanopair/job/records.hpp"
#include "nanopair/job/table.hpp"

namespace nanopair::job {

// Npts = n (when given) and the four point arrays sized to it and zeroed.
// A count below 1 gives the message "Attempt to allocate PDF_Pattern with
// 0-dimension " and leaves the pattern with no points.
void Allocate_PDF_Pattern(PDF_Pattern& pattern, int32_t n = -1);

// The PDFgui-style file of Pdf_File: the points with rmin <= r <= rmax.
// Rmin and Rmax become the first and last r taken, Step their spacing.
// A file that cannot be opened stops the run.
bool Read_PDFgui_File(PDF_Pattern& pattern, float rmin, float rmax);

// The XYSIGMA file of Pdf_File, every point of it; false for a file with
// fewer than 30 lines after its first data line. A file that cannot be
// opened stops the run.
bool Read_XYSigma_File(PDF_Pattern& pattern);

// The free-column table of the pattern's file windowed to its Rmin .. Rmax:
// r in column 1, G in column 2, sigma in column 3 or from G. Step becomes
// the spacing of the points kept.
void Window_Column_Data(PDF_Pattern& pattern, const Numeric_Table& table);

}  // namespace nanopair::job
