<?xml version="1.0" encoding="UTF-8"?>
<Scope>
  <Settings>
<![CDATA[
[System]
DecimalSeparator=.
[Channel 1 Settings]
Colour=65535
Enabled=1
Menu=5
Parameter=1
NodeAddr=1
ParamDesc=
ParamUnits=
AlphaMenu=0
Offset=0
Scaling=1000
ObjectType=1
ArrayIndex=0
BitNumber=0
ApplicationName=
ProjectName=
DriveName=
[Channel 2 Settings]
Colour=255
Enabled=1
Menu=5
Parameter=2
NodeAddr=1
ParamDesc=
ParamUnits=
AlphaMenu=0
Offset=0
Scaling=1000
ObjectType=1
ArrayIndex=0
BitNumber=0
ApplicationName=
ProjectName=
DriveName=
[Channel 3 Settings]
Colour=65280
Enabled=0
Menu=0
Parameter=0
NodeAddr=1
ParamDesc=
ParamUnits=
AlphaMenu=0
Offset=0
Scaling=1000
ObjectType=1
ArrayIndex=0
BitNumber=0
ApplicationName=
ProjectName=
DriveName=
[Channel 4 Settings]
Colour=16777215
Enabled=0
Menu=0
Parameter=0
NodeAddr=1
ParamDesc=
ParamUnits=
AlphaMenu=0
Offset=0
Scaling=1000
ObjectType=1
ArrayIndex=0
BitNumber=0
ApplicationName=
ProjectName=
DriveName=
[Channel 5 Settings]
Colour=16776960
Enabled=0
Menu=0
Parameter=0
NodeAddr=1
ParamDesc=
ParamUnits=
AlphaMenu=0
Offset=0
Scaling=1000
ObjectType=1
ArrayIndex=0
BitNumber=0
ApplicationName=
ProjectName=
DriveName=
[Channel 6 Settings]
Colour=16711680
Enabled=0
Menu=0
Parameter=0
NodeAddr=1
ParamDesc=
ParamUnits=
AlphaMenu=0
Offset=0
Scaling=1000
ObjectType=1
ArrayIndex=0
BitNumber=0
ApplicationName=
ProjectName=
DriveName=
[Channel 7 Settings]
Colour=16711935
Enabled=0
Menu=0
Parameter=0
NodeAddr=1
ParamDesc=
ParamUnits=
AlphaMenu=0
Offset=0
Scaling=1000
ObjectType=1
ArrayIndex=0
BitNumber=0
ApplicationName=
ProjectName=
DriveName=
[Channel 8 Settings]
Colour=32896
Enabled=0
Menu=0
Parameter=0
NodeAddr=1
ParamDesc=
ParamUnits=
AlphaMenu=0
Offset=0
Scaling=1000
ObjectType=1
ArrayIndex=0
BitNumber=0
ApplicationName=
ProjectName=
DriveName=
[DigiChannel 1 Settings]
Colour=65535
Enabled=1
Menu=10
Parameter=1
NodeAddr=1
ParamDesc=
ParamUnits=
AlphaMenu=0
Offset=0
Scaling=1000
ObjectType=1
ArrayIndex=0
BitNumber=0
ApplicationName=
ProjectName=
DriveName=
[DigiChannel 2 Settings]
Colour=255
Enabled=0
Menu=0
Parameter=0
NodeAddr=1
ParamDesc=
ParamUnits=
AlphaMenu=0
Offset=2
Scaling=1000
ObjectType=1
ArrayIndex=0
BitNumber=0
ApplicationName=
ProjectName=
DriveName=
[DigiChannel 3 Settings]
Colour=65280
Enabled=0
Menu=0
Parameter=0
NodeAddr=1
ParamDesc=
ParamUnits=
AlphaMenu=0
Offset=4
Scaling=1000
ObjectType=1
ArrayIndex=0
BitNumber=0
ApplicationName=
ProjectName=
DriveName=
[DigiChannel 4 Settings]
Colour=16777215
Enabled=0
Menu=0
Parameter=0
NodeAddr=1
ParamDesc=
ParamUnits=
AlphaMenu=0
Offset=6
Scaling=1000
ObjectType=1
ArrayIndex=0
BitNumber=0
ApplicationName=
ProjectName=
DriveName=
[Chart Data]
Autoscale Y=1
Y Axis Max=20
Y Axis Min=-20
Y Axis Label=
Show Grid=1
Back Colour=0
Grid Colour=24576
Graph Font Italic=0
Graph Font Name=MS Sans Serif
Graph Font Size=8
Graph Font Weight=400
Tracking Mode=1
[Cursor Data]
Cursor 1 Colour=13107400
Cursor 2 Colour=16435300
[Timebase Data]
TimePerDiv=100
SampleRate=10
SelectedChannel=0
SelectedDigiChannel=0
[RunModes Data]
Run Mode=0
Start Edge Type=0
Start Time=00:00:00
Start Trig Channel=0
Start Value=0.000000
Stop Mode=2
Stop Edge Type=0
Stop After Time=1
Stop Trig Channel=0
Stop Value=0.000000
Trigger Mode=0
[User Data]
Info Length=0
Info=00
]]>
  </Settings>
  <Addresses>
<![CDATA[
[CH1Comms]
Address=1
Protocol=8
[CH1ProtocolHistory]
LastTCP=
LastQRRTU=
LastANSI=
LastPX41Mon=
LastQRNet=
[CH2Comms]
Address=1
Protocol=8
[CH2ProtocolHistory]
LastTCP=
LastQRRTU=
LastANSI=
LastPX41Mon=
LastQRNet=
]]>
  </Addresses>
<TraceData decsep=".">
<Channel_1 NumElements="127" BufferSize="10000">
<E0 X="0" Y="-38.790" />
<E1 X="3" Y="-38.610" />
<E2 X="13" Y="-38.100" />
<E3 X="23" Y="-37.590" />
<E4 X="33" Y="-37.060" />
<E5 X="43" Y="-36.530" />
<E6 X="49" Y="-36.530" />
<E7 X="53" Y="-35.980" />
<E8 X="63" Y="-35.440" />
<E9 X="73" Y="-34.880" />
<E10 X="83" Y="-34.320" />
<E11 X="93" Y="-33.740" />
<E12 X="99" Y="-33.740" />
<E13 X="103" Y="-33.160" />
<E14 X="113" Y="-32.560" />
<E15 X="123" Y="-31.970" />
<E16 X="133" Y="-31.360" />
<E17 X="143" Y="-30.740" />
<E18 X="149" Y="-30.740" />
<E19 X="153" Y="-30.120" />
<E20 X="163" Y="-29.490" />
<E21 X="173" Y="-28.850" />
<E22 X="183" Y="-28.210" />
<E23 X="193" Y="-27.550" />
<E24 X="199" Y="-27.550" />
<E25 X="203" Y="-26.900" />
<E26 X="213" Y="-26.230" />
<E27 X="223" Y="-25.560" />
<E28 X="233" Y="-24.880" />
<E29 X="243" Y="-24.190" />
<E30 X="249" Y="-24.190" />
<E31 X="253" Y="-23.500" />
<E32 X="263" Y="-22.810" />
<E33 X="273" Y="-22.110" />
<E34 X="283" Y="-21.400" />
<E35 X="293" Y="-20.690" />
<E36 X="299" Y="-20.690" />
<E37 X="303" Y="-19.970" />
<E38 X="313" Y="-19.240" />
<E39 X="323" Y="-18.520" />
<E40 X="333" Y="-17.790" />
<E41 X="343" Y="-17.050" />
<E42 X="349" Y="-17.050" />
<E43 X="353" Y="-16.310" />
<E44 X="363" Y="-15.570" />
<E45 X="373" Y="-14.820" />
<E46 X="383" Y="-14.070" />
<E47 X="393" Y="-13.310" />
<E48 X="399" Y="-13.310" />
<E49 X="403" Y="-12.560" />
<E50 X="413" Y="-11.790" />
<E51 X="423" Y="-11.030" />
<E52 X="433" Y="-10.260" />
<E53 X="443" Y="-9.490" />
<E54 X="449" Y="-9.490" />
<E55 X="453" Y="-8.710" />
<E56 X="463" Y="-7.950" />
<E57 X="473" Y="-7.170" />
<E58 X="483" Y="-6.390" />
<E59 X="493" Y="-5.610" />
<E60 X="499" Y="-5.610" />
<E61 X="503" Y="-4.830" />
<E62 X="513" Y="-4.050" />
<E63 X="523" Y="-3.270" />
<E64 X="533" Y="-2.480" />
<E65 X="543" Y="-1.700" />
<E66 X="549" Y="-1.700" />
<E67 X="553" Y="-0.910" />
<E68 X="563" Y="-0.130" />
<E69 X="573" Y="0.660" />
<E70 X="583" Y="1.440" />
<E71 X="593" Y="2.230" />
<E72 X="599" Y="2.230" />
<E73 X="603" Y="3.010" />
<E74 X="613" Y="3.800" />
<E75 X="623" Y="4.580" />
<E76 X="633" Y="5.370" />
<E77 X="643" Y="6.140" />
<E78 X="649" Y="6.140" />
<E79 X="653" Y="6.920" />
<E80 X="663" Y="7.700" />
<E81 X="673" Y="8.470" />
<E82 X="683" Y="9.250" />
<E83 X="693" Y="10.020" />
<E84 X="699" Y="10.020" />
<E85 X="703" Y="10.780" />
<E86 X="713" Y="11.560" />
<E87 X="727" Y="12.600" />
<E88 X="733" Y="13.070" />
<E89 X="743" Y="13.830" />
<E90 X="749" Y="13.830" />
<E91 X="753" Y="14.580" />
<E92 X="763" Y="15.330" />
<E93 X="773" Y="16.080" />
<E94 X="785" Y="16.960" />
<E95 X="793" Y="17.560" />
<E96 X="799" Y="17.560" />
<E97 X="803" Y="18.290" />
<E98 X="813" Y="19.020" />
<E99 X="823" Y="19.740" />
<E100 X="833" Y="20.460" />
<E101 X="843" Y="21.170" />
<E102 X="849" Y="21.170" />
<E103 X="853" Y="21.880" />
<E104 X="863" Y="22.590" />
<E105 X="873" Y="23.290" />
<E106 X="883" Y="23.980" />
<E107 X="893" Y="24.670" />
<E108 X="899" Y="24.670" />
<E109 X="903" Y="25.350" />
<E110 X="913" Y="26.020" />
<E111 X="923" Y="26.680" />
<E112 X="933" Y="27.350" />
<E113 X="943" Y="28.010" />
<E114 X="949" Y="28.010" />
<E115 X="953" Y="28.650" />
<E116 X="963" Y="29.290" />
<E117 X="973" Y="29.920" />
<E118 X="983" Y="30.550" />
<E119 X="993" Y="31.170" />
<E120 X="999" Y="31.170" />
<E121 X="1003" Y="31.770" />
<E122 X="1013" Y="32.380" />
<E123 X="1023" Y="32.970" />
<E124 X="1033" Y="33.560" />
<E125 X="1044" Y="34.160" />
<E126 X="1049" Y="34.160" />
</Channel_1>
<Channel_2 NumElements="127" BufferSize="10000">
<E0 X="0" Y="295.000" />
<E1 X="3" Y="293.000" />
<E2 X="13" Y="290.000" />
<E3 X="23" Y="286.000" />
<E4 X="33" Y="282.000" />
<E5 X="43" Y="278.000" />
<E6 X="49" Y="278.000" />
<E7 X="53" Y="273.000" />
<E8 X="63" Y="269.000" />
<E9 X="73" Y="265.000" />
<E10 X="83" Y="261.000" />
<E11 X="93" Y="256.000" />
<E12 X="99" Y="256.000" />
<E13 X="103" Y="252.000" />
<E14 X="113" Y="247.000" />
<E15 X="123" Y="243.000" />
<E16 X="133" Y="238.000" />
<E17 X="143" Y="234.000" />
<E18 X="149" Y="234.000" />
<E19 X="153" Y="229.000" />
<E20 X="163" Y="224.000" />
<E21 X="173" Y="219.000" />
<E22 X="183" Y="214.000" />
<E23 X="193" Y="209.000" />
<E24 X="199" Y="209.000" />
<E25 X="203" Y="204.000" />
<E26 X="213" Y="199.000" />
<E27 X="223" Y="194.000" />
<E28 X="233" Y="189.000" />
<E29 X="243" Y="184.000" />
<E30 X="249" Y="184.000" />
<E31 X="253" Y="179.000" />
<E32 X="263" Y="173.000" />
<E33 X="273" Y="168.000" />
<E34 X="283" Y="163.000" />
<E35 X="293" Y="157.000" />
<E36 X="299" Y="157.000" />
<E37 X="303" Y="152.000" />
<E38 X="313" Y="146.000" />
<E39 X="323" Y="141.000" />
<E40 X="333" Y="135.000" />
<E41 X="343" Y="130.000" />
<E42 X="349" Y="130.000" />
<E43 X="353" Y="124.000" />
<E44 X="363" Y="118.000" />
<E45 X="373" Y="113.000" />
<E46 X="383" Y="107.000" />
<E47 X="393" Y="101.000" />
<E48 X="399" Y="101.000" />
<E49 X="403" Y="95.000" />
<E50 X="413" Y="90.000" />
<E51 X="423" Y="84.000" />
<E52 X="433" Y="78.000" />
<E53 X="443" Y="72.000" />
<E54 X="449" Y="72.000" />
<E55 X="453" Y="66.000" />
<E56 X="463" Y="60.000" />
<E57 X="473" Y="54.000" />
<E58 X="483" Y="49.000" />
<E59 X="493" Y="43.000" />
<E60 X="499" Y="43.000" />
<E61 X="503" Y="37.000" />
<E62 X="513" Y="31.000" />
<E63 X="523" Y="25.000" />
<E64 X="533" Y="19.000" />
<E65 X="543" Y="13.000" />
<E66 X="549" Y="13.000" />
<E67 X="553" Y="7.000" />
<E68 X="563" Y="1.000" />
<E69 X="573" Y="5.000" />
<E70 X="583" Y="11.000" />
<E71 X="593" Y="17.000" />
<E72 X="599" Y="17.000" />
<E73 X="603" Y="23.000" />
<E74 X="613" Y="29.000" />
<E75 X="623" Y="35.000" />
<E76 X="633" Y="41.000" />
<E77 X="643" Y="47.000" />
<E78 X="649" Y="47.000" />
<E79 X="653" Y="53.000" />
<E80 X="663" Y="58.000" />
<E81 X="673" Y="64.000" />
<E82 X="683" Y="70.000" />
<E83 X="693" Y="76.000" />
<E84 X="699" Y="76.000" />
<E85 X="703" Y="82.000" />
<E86 X="713" Y="88.000" />
<E87 X="727" Y="96.000" />
<E88 X="733" Y="99.000" />
<E89 X="743" Y="105.000" />
<E90 X="749" Y="105.000" />
<E91 X="753" Y="111.000" />
<E92 X="763" Y="117.000" />
<E93 X="773" Y="122.000" />
<E94 X="785" Y="129.000" />
<E95 X="793" Y="133.000" />
<E96 X="799" Y="133.000" />
<E97 X="803" Y="139.000" />
<E98 X="813" Y="145.000" />
<E99 X="823" Y="150.000" />
<E100 X="833" Y="156.000" />
<E101 X="843" Y="161.000" />
<E102 X="849" Y="161.000" />
<E103 X="853" Y="166.000" />
<E104 X="863" Y="172.000" />
<E105 X="873" Y="177.000" />
<E106 X="883" Y="182.000" />
<E107 X="893" Y="187.000" />
<E108 X="899" Y="187.000" />
<E109 X="903" Y="193.000" />
<E110 X="913" Y="198.000" />
<E111 X="923" Y="203.000" />
<E112 X="933" Y="208.000" />
<E113 X="943" Y="213.000" />
<E114 X="949" Y="213.000" />
<E115 X="953" Y="218.000" />
<E116 X="963" Y="223.000" />
<E117 X="973" Y="227.000" />
<E118 X="983" Y="232.000" />
<E119 X="993" Y="237.000" />
<E120 X="999" Y="237.000" />
<E121 X="1003" Y="241.000" />
<E122 X="1013" Y="246.000" />
<E123 X="1023" Y="251.000" />
<E124 X="1033" Y="255.000" />
<E125 X="1044" Y="260.000" />
<E126 X="1049" Y="260.000" />
</Channel_2>
<Channel_3 NumElements="0" BufferSize="10000">
</Channel_3>
<Channel_4 NumElements="0" BufferSize="10000">
</Channel_4>
<Channel_5 NumElements="0" BufferSize="10000">
</Channel_5>
<Channel_6 NumElements="0" BufferSize="10000">
</Channel_6>
<Channel_7 NumElements="0" BufferSize="10000">
</Channel_7>
<Channel_8 NumElements="0" BufferSize="10000">
</Channel_8>
<DigiChannel_1 NumElements="127" BufferSize="10000">
<E0 X="0" Y="1.000" />
<E1 X="3" Y="1.000" />
<E2 X="13" Y="1.000" />
<E3 X="23" Y="1.000" />
<E4 X="33" Y="1.000" />
<E5 X="43" Y="1.000" />
<E6 X="49" Y="1.000" />
<E7 X="53" Y="1.000" />
<E8 X="63" Y="1.000" />
<E9 X="73" Y="1.000" />
<E10 X="83" Y="1.000" />
<E11 X="93" Y="1.000" />
<E12 X="99" Y="1.000" />
<E13 X="103" Y="1.000" />
<E14 X="113" Y="1.000" />
<E15 X="123" Y="1.000" />
<E16 X="133" Y="1.000" />
<E17 X="143" Y="1.000" />
<E18 X="149" Y="1.000" />
<E19 X="153" Y="1.000" />
<E20 X="163" Y="1.000" />
<E21 X="173" Y="1.000" />
<E22 X="183" Y="1.000" />
<E23 X="193" Y="1.000" />
<E24 X="199" Y="1.000" />
<E25 X="203" Y="1.000" />
<E26 X="213" Y="1.000" />
<E27 X="223" Y="1.000" />
<E28 X="233" Y="1.000" />
<E29 X="243" Y="1.000" />
<E30 X="249" Y="1.000" />
<E31 X="253" Y="1.000" />
<E32 X="263" Y="1.000" />
<E33 X="273" Y="1.000" />
<E34 X="283" Y="1.000" />
<E35 X="293" Y="1.000" />
<E36 X="299" Y="1.000" />
<E37 X="303" Y="1.000" />
<E38 X="313" Y="1.000" />
<E39 X="323" Y="1.000" />
<E40 X="333" Y="1.000" />
<E41 X="343" Y="1.000" />
<E42 X="349" Y="1.000" />
<E43 X="353" Y="1.000" />
<E44 X="363" Y="1.000" />
<E45 X="373" Y="1.000" />
<E46 X="383" Y="1.000" />
<E47 X="393" Y="1.000" />
<E48 X="399" Y="1.000" />
<E49 X="403" Y="1.000" />
<E50 X="413" Y="1.000" />
<E51 X="423" Y="1.000" />
<E52 X="433" Y="1.000" />
<E53 X="443" Y="1.000" />
<E54 X="449" Y="1.000" />
<E55 X="453" Y="1.000" />
<E56 X="463" Y="1.000" />
<E57 X="473" Y="1.000" />
<E58 X="483" Y="1.000" />
<E59 X="493" Y="1.000" />
<E60 X="499" Y="1.000" />
<E61 X="503" Y="1.000" />
<E62 X="513" Y="1.000" />
<E63 X="523" Y="1.000" />
<E64 X="533" Y="1.000" />
<E65 X="543" Y="1.000" />
<E66 X="549" Y="1.000" />
<E67 X="553" Y="1.000" />
<E68 X="563" Y="1.000" />
<E69 X="573" Y="1.000" />
<E70 X="583" Y="1.000" />
<E71 X="593" Y="1.000" />
<E72 X="599" Y="1.000" />
<E73 X="603" Y="1.000" />
<E74 X="613" Y="1.000" />
<E75 X="623" Y="1.000" />
<E76 X="633" Y="1.000" />
<E77 X="643" Y="1.000" />
<E78 X="649" Y="1.000" />
<E79 X="653" Y="1.000" />
<E80 X="663" Y="1.000" />
<E81 X="673" Y="1.000" />
<E82 X="683" Y="1.000" />
<E83 X="693" Y="1.000" />
<E84 X="699" Y="1.000" />
<E85 X="703" Y="1.000" />
<E86 X="713" Y="1.000" />
<E87 X="727" Y="1.000" />
<E88 X="733" Y="1.000" />
<E89 X="743" Y="1.000" />
<E90 X="749" Y="1.000" />
<E91 X="753" Y="1.000" />
<E92 X="763" Y="1.000" />
<E93 X="773" Y="1.000" />
<E94 X="785" Y="1.000" />
<E95 X="793" Y="1.000" />
<E96 X="799" Y="1.000" />
<E97 X="803" Y="1.000" />
<E98 X="813" Y="1.000" />
<E99 X="823" Y="1.000" />
<E100 X="833" Y="1.000" />
<E101 X="843" Y="1.000" />
<E102 X="849" Y="1.000" />
<E103 X="853" Y="1.000" />
<E104 X="863" Y="1.000" />
<E105 X="873" Y="1.000" />
<E106 X="883" Y="1.000" />
<E107 X="893" Y="1.000" />
<E108 X="899" Y="1.000" />
<E109 X="903" Y="1.000" />
<E110 X="913" Y="1.000" />
<E111 X="923" Y="1.000" />
<E112 X="933" Y="1.000" />
<E113 X="943" Y="1.000" />
<E114 X="949" Y="1.000" />
<E115 X="953" Y="1.000" />
<E116 X="963" Y="1.000" />
<E117 X="973" Y="1.000" />
<E118 X="983" Y="1.000" />
<E119 X="993" Y="1.000" />
<E120 X="999" Y="1.000" />
<E121 X="1003" Y="1.000" />
<E122 X="1013" Y="1.000" />
<E123 X="1023" Y="1.000" />
<E124 X="1033" Y="1.000" />
<E125 X="1044" Y="1.000" />
<E126 X="1049" Y="1.000" />
</DigiChannel_1>
<DigiChannel_2 NumElements="0" BufferSize="10000">
</DigiChannel_2>
<DigiChannel_3 NumElements="0" BufferSize="10000">
</DigiChannel_3>
<DigiChannel_4 NumElements="0" BufferSize="10000">
</DigiChannel_4>
</TraceData>
</Scope>