#pragma once
// The listing header, the intensity file and the final statistics of redux.
namespace redux::reduction {

// The listing from its header to the column heading of the treatment
// (builds the space groups and the group of the propagation vector).
void Write_Listing_Head();

// The intensity file in the variant the settings choose, with the twin
// rejections.
void Write_Intensity_File();

// The final statistics on the listing and the console.
void Write_Final_Statistics();

}  // namespace redux::reduction
