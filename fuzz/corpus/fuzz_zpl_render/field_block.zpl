^XA^CI28
^FX FB blocks: wrapping at the width, centred and right-aligned lines, line breaks, and lines past the last printed over it.
^PW812^LL609
^FO20,20^GB360,160,1^FS
^FO20,20^A0N,30,30^FB360,5,4,L,0^FDDestino da carcaça: câmara fria 3, túnel de congelamento, expedição para exportação.^FS
^FO420,20^GB360,160,1^FS
^FO420,20^A0N,30,30^FB360,5,4,C,0^FDLinha centrada\&segunda linha\&terceira^FS
^FO20,220^GB360,120,1^FS
^FO20,220^A0N,30,30^FB360,3,10,R,0^FDAlinhado à direita com quebra automática de linha^FS
^FO420,220^GB360,70,1^FS
^FO420,220^A0N,30,30^FB360,2,0,L,0^FDDuas linhas só: o texto que sobra nesta caixa é impresso por cima da última linha, como na impressora^FS
^FO20,400^A0R,30,30^FB180,3,0,L^FDBloco girado R com quebra^FS
^XZ
