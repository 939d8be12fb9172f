^XA
^FX Font 0 at several sizes, a default font set by CF, and the four rotations.
^PW812^LL609
^CF0,30
^FO20,20^FDDefault CF0,30 text^FS
^FO20,60^A0N,50,50^FDFont 0 50x50 BOVINO^FS
^FO20,120^A0N,50,25^FDFont 0 50x25 narrow^FS
^FO20,180^A0N,25,50^FDFont 0 25x50 wide^FS
^FO20,230^A0N,80^FDSEQ 0123^FS
^FX Rotations from field origins.
^FO520,20^A0R,36,36^FDROTATED R^FS
^FO600,20^A0B,36,36^FDROTATED B^FS
^FO20,340^A0I,36,36^FDINVERTED I^FS
^FX FT puts the baseline at the origin; FW sets the default rotation.
^FO20,420^GB780,1,1^FS
^FT20,420^A0N,40,40^FDBaseline on the line^FS
^FW R
^FO700,320^A0,30,30^FDFW R default^FS
^FW N
^LH20,470
^FO0,0^A@N,40,40^FDA@ without a stored font^FS
^FO0,50^ADN,36,20^FDBitmap font D 36x20^FS
^XZ
