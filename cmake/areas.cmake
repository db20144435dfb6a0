# One block per area of the core: its static library (kel_add_area) and its entry in
# KEL_AREA_LIBS, which the program and the operation table link.
set(KEL_AREA_LIBS "")
