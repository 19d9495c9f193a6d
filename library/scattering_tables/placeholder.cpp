// placeholder so the module has a library until its routines land
