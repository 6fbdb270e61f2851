#pragma once

// Prints the speed-up of the shape diameters on every core over the library's single thread.
void sdf_section();
